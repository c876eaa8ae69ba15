/*
 * Encodes, decodes and validates the history log as one JSON array, and appends entries to the
 * file on disk. Appending edits the existing array text with `appendTo` after `check` has
 * confirmed that it decodes, so old entries are not encoded again. A file that fails the check is
 * set aside and a fresh "[]" is started.
 */
#include "storage/HistoryLogFile.h"

#include "base/Log.h"
#include "model/StyleJson.h"

#include <cctype>

namespace pigmo {
namespace {

// Reads the log's entries one by one, each into `take` (which fails or not); fails with the first
// unreadable one.
template <class Take>
Result<void> forEachEntry(const QByteArray& bytes, Take take)
{
    auto json = json::parse(bytes);
    if (!json)
        return Result<void>::failure(json.error());
    const std::optional<std::vector<json::Element>> elements = json->array();
    if (!elements)
        return Result<void>::failure(
            QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    for (const json::Element& element : *elements) {
        // The first entry that fails ends the walk, and its error becomes the whole result.
        if (auto taken = take(element); !taken)
            return taken;
    }
    return Result<void>::success();
}

// Appends an entry to the text of a valid JSON array; false (the text as it was) when the entry cannot be
// encoded.
bool appendTo(QByteArray& array, const HistoryLogEntry& entry)
{
    const auto encoded = json::encode(entry);
    if (!encoded)
        return false;
    // The text must end in ']'. Example: "[ ]" becomes "[ ", the scan backs over the space to '[',
    // and no comma is added; "[{…}]" ends at '}' and gets one.
    array.chop(1); // the closing bracket
    qsizetype last = array.size() - 1;
    while (last > 0 && std::isspace(static_cast<unsigned char>(array.at(last))))
        --last;
    if (array.at(last) != '[')
        array.append(',');
    array.append(*encoded).append(']');
    return true;
}

} // namespace

Result<QByteArray> HistoryLogFile::encode(const QList<HistoryLogEntry>& entries)
{
    QByteArray text = "[]";
    for (const HistoryLogEntry& entry : entries) {
        // Encoding again only recovers the failure's message. Unlike in `append`, one bad entry
        // fails the whole encode.
        if (!appendTo(text, entry))
            return Result<QByteArray>::failure(json::encode(entry).error());
    }
    return text;
}

Result<QList<HistoryLogEntry>> HistoryLogFile::decode(const QByteArray& bytes)
{
    QList<HistoryLogEntry> entries;
    const Result<void> decoded = forEachEntry(bytes, [&entries](const json::Element& element) {
        HistoryLogEntry entry;
        auto valid = json::read(element, &entry);
        if (valid)
            entries.append(std::move(entry));
        return valid;
    });
    if (!decoded)
        return Result<QList<HistoryLogEntry>>::failure(decoded.error());
    return entries;
}

Result<void> HistoryLogFile::check(const QByteArray& bytes)
{
    return forEachEntry(bytes, [](const json::Element& element) {
        // A null target makes `read` validate each entry without building it.
        return json::read(element, static_cast<HistoryLogEntry*>(nullptr));
    });
}

HistoryLogFile::HistoryLogFile(const HistoryFiles& files)
    : files_(files)
{
}

Result<QList<HistoryLogEntry>> HistoryLogFile::read() const
{
    if (!files_.exists(name))
        return QList<HistoryLogEntry>();
    const Result<QByteArray> bytes = files_.read(name);
    return bytes ? decode(*bytes) : Result<QList<HistoryLogEntry>>::failure(bytes.error());
}

Result<void> HistoryLogFile::append(const QList<HistoryLogEntry>& entries) const
{
    const QString prefix = QStringLiteral("Error appending to chronological log: ");
    QByteArray text = "[]";
    if (files_.exists(name)) {
        const Result<QByteArray> bytes = files_.read(name);
        const Result<void> checked = bytes ? check(*bytes) : Result<void>::failure(bytes.error());
        if (checked) {
            // Trimmed so that the text ends in the closing bracket that `appendTo` chops.
            text = bytes->trimmed();
        } else {
            log::warning(prefix + checked.error());
            if (!files_.setAside(name))
                return Result<void>::failure(HistoryFiles::keptAsItIs(name));
        }
    }
    // Returning here skips the write: a readable log stays byte for byte as it was, and a log that
    // was set aside is not replaced.
    if (entries.isEmpty())
        return Result<void>::success();
    for (const HistoryLogEntry& entry : entries) {
        if (!appendTo(text, entry))
            log::warning(prefix + QStringLiteral("an entry could not be encoded.")); // left out for good
    }
    return files_.write(name, text);
}

} // namespace pigmo
