/*
 * Turns the folder-to-style map into one JSON object and back, and applies a batch of style
 * changes to that file through HistoryFiles. `update` reads, merges and rewrites the whole file in
 * one cycle, so it relies on the caller's directory lock for its whole length.
 */
#include "storage/FolderStylesFile.h"

#include "base/Log.h"
#include "model/StyleJson.h"
#include "storage/ExtendedAttributesManager.h"

namespace pigmo {

Result<QByteArray> FolderStylesFile::encode(const Styles& styles)
{
    QByteArray text = "{";
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        const Result<QByteArray> style = json::encode(it.value());
        if (!style)
            return style;
        // A comma goes before every member but the first, since the text is longer than the
        // opening brace only once a member is in. QMap iterates by key, so members come out
        // sorted.
        text += (text.size() > 1 ? "," : "") + json::quoted(it.key()) + ':' + *style;
    }
    return text + '}';
}

Result<FolderStylesFile::Styles> FolderStylesFile::decode(const QByteArray& bytes)
{
    using R = Result<Styles>;
    const auto json = json::parse(bytes);
    if (!json)
        return R::failure(json.error());
    const std::optional<json::Object> object = json->object();
    // Valid JSON that is not an object, such as an array, is refused as a whole.
    if (!object)
        return R::failure(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    Styles styles;
    for (const json::Object::Member& member : object->members()) {
        ColorizationData style;
        if (auto valid = json::read(member.value, &style); !valid)
            return R::failure(valid.error());
        styles.insert(QString::fromUtf8(member.name.data(), qsizetype(member.name.size())), std::move(style));
    }
    return styles;
}

FolderStylesFile::FolderStylesFile(const HistoryFiles& files)
    : files_(files)
{
}

Result<FolderStylesFile::Styles> FolderStylesFile::read() const
{
    if (!files_.exists(name))
        return Styles();
    const Result<QByteArray> bytes = files_.read(name);
    return bytes ? decode(*bytes) : Result<Styles>::failure(bytes.error());
}

Result<FolderStylesFile::Styles> FolderStylesFile::update(const Changes& changes) const
{
    Result<Styles> styles = read();
    if (!styles) {
        log::warning(QStringLiteral("Error loading folder styles: ") + styles.error());
        if (!files_.setAside(name))
            return Result<Styles>::failure(HistoryFiles::keptAsItIs(name));
        // A file that was set aside, or was already gone, leaves nothing to merge with, so the
        // changes start an empty map.
        styles = Styles();
    }
    if (changes.isEmpty())
        return styles;
    Styles updated = std::move(styles).value();
    const ExtendedAttributesManager attributes;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const auto theirs = updated.constFind(it.key());
        // Example: this process set folder A to red, the file says blue and A's attribute holds
        // blue, so blue stays. If the attribute holds red, or A is absent from the file, red is
        // written.
        if (theirs != updated.cend() && *it != *theirs && attributes.storedSettings(it.key()) == *theirs)
            continue;
        if (*it)
            updated.insert(it.key(), **it);
        else
            updated.remove(it.key());
    }
    const Result<QByteArray> text = encode(updated);
    if (!text)
        return Result<Styles>::failure(text.error());
    if (const Result<void> written = files_.write(name, *text); !written)
        return Result<Styles>::failure(written.error());
    return updated;
}

} // namespace pigmo
