#include <glib.h>

#include "platform/DirectoryFile.h"

#include "base/WholeFile.h"

#include <memory>

namespace pigmo {
namespace {

constexpr const char* group = "Desktop Entry";
constexpr const char* iconKey = "Icon";
constexpr GKeyFileFlags keepEverything = GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

KeyFile newKeyFile()
{
    return KeyFile(g_key_file_new(), &g_key_file_free);
}

QString consume(GError* error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    g_clear_error(&error);
    return text;
}

Result<void> parse(const QByteArray& text, GKeyFile* file)
{
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file, text.constData(), gsize(text.size()), keepEverything, &error))
        return Result<void>::failure(consume(error));
    return Result<void>::success();
}

// Loads the folder's file when it is a regular file; an absent file gives an empty key file.
Result<void> load(const DirectoryHandle& folder, GKeyFile* file)
{
    const Result<std::optional<QByteArray>> text = folder.readFile(DirectoryFile::fileName, DirectoryFile::maxSize);
    if (!text)
        return Result<void>::failure(text.error());
    if (!text->has_value())
        return Result<void>::success();
    if (const Result<void> parsed = parse(**text, file); !parsed) {
        return Result<void>::failure(
            QStringLiteral("cannot read %1: %2").arg(folder.filePath(DirectoryFile::fileName), parsed.error()));
    }
    return Result<void>::success();
}

QByteArray textOf(GKeyFile* file)
{
    gsize length = 0;
    gchar* data = g_key_file_to_data(file, &length, nullptr);
    QByteArray text(data, qsizetype(length));
    g_free(data);
    return text;
}

// Replaces the file whole (see WholeFile): a write that fails (a full disk) leaves the old file as it was.
// The folder itself is not synced; after a crash the folder holds the old file or the new one, never a
// part of either.
Result<void> save(const DirectoryHandle& folder, GKeyFile* file)
{
    const Result<void> saved = WholeFile::replace(folder, DirectoryFile::fileName, textOf(file));
    if (!saved) {
        return Result<void>::failure(
            QStringLiteral("cannot write %1: %2").arg(folder.filePath(DirectoryFile::fileName), saved.error()));
    }
    return saved;
}

// How many Icon= the group lists. GKeyFile finds only the last of a repeated key (a group written twice, by
// hand or by several programs); the others stay in its list and in the text it writes.
int iconEntries(GKeyFile* file)
{
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file, group, &count, nullptr);
    int icons = 0;
    for (gsize i = 0; i < count; ++i)
        icons += qstrcmp(keys[i], iconKey) == 0;
    g_strfreev(keys);
    return icons;
}

// Removes every Icon= of the group: after each removal the text is read again, so that GKeyFile finds the next.
void removeIconEntries(GKeyFile* file)
{
    for (int left = iconEntries(file); left > 0; --left) {
        g_key_file_remove_key(file, group, iconKey, nullptr);
        if (left > 1)
            parse(textOf(file), file);
    }
}

void dropGroupIfEmpty(GKeyFile* file)
{
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file, group, &count, nullptr);
    g_strfreev(keys);
    if (count == 0)
        g_key_file_remove_group(file, group, nullptr);
}

QString iconIn(GKeyFile* file)
{
    gchar* value = g_key_file_get_string(file, group, iconKey, nullptr);
    QString result = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return result;
}

template <class Edit>
auto onFolder(const QString& folder, DirectoryHandle::LastLink lastLink, Edit edit)
{
    Result<DirectoryHandle> opened = DirectoryHandle::open(folder, lastLink);
    using Answer = decltype(edit(*opened));
    if (!opened) {
        if constexpr (std::is_same_v<Answer, QString>)
            return QString();
        else
            return Answer::failure(
                QStringLiteral("cannot read %1: %2").arg(DirectoryFile::filePath(folder), opened.error()));
    }
    return edit(*opened);
}

} // namespace

QString DirectoryFile::filePath(const QString& folder)
{
    return folder + QStringLiteral("/.directory");
}

Result<void> DirectoryFile::setIcon(const DirectoryHandle& folder, const QString& icon)
{
    KeyFile file = newKeyFile();
    if (Result<void> loaded = load(folder, file.get()); !loaded)
        return loaded;
    removeIconEntries(file.get());
    g_key_file_set_string(file.get(), group, iconKey, icon.toUtf8().constData());
    return save(folder, file.get());
}

Result<void> DirectoryFile::removeIcon(const DirectoryHandle& folder)
{
    const Result<DirectoryHandle::Kind> kind = folder.kindOf(fileName);
    if (kind && *kind == DirectoryHandle::Kind::absent)
        return Result<void>::success();
    KeyFile file = newKeyFile();
    if (Result<void> loaded = load(folder, file.get()); !loaded)
        return loaded;
    if (!g_key_file_has_key(file.get(), group, iconKey, nullptr))
        return Result<void>::success();
    removeIconEntries(file.get());
    dropGroupIfEmpty(file.get());
    if (!textOf(file.get()).trimmed().isEmpty())
        return save(folder, file.get());
    return folder.removeFile(fileName);
}

QString DirectoryFile::icon(const DirectoryHandle& folder)
{
    KeyFile file = newKeyFile();
    if (!load(folder, file.get()))
        return {};
    return iconIn(file.get());
}

Result<void> DirectoryFile::setIcon(const QString& folder, const QString& icon)
{
    return onFolder(folder, DirectoryHandle::LastLink::refuse,
                    [&icon](const DirectoryHandle& opened) { return setIcon(opened, icon); });
}

Result<void> DirectoryFile::removeIcon(const QString& folder)
{
    return onFolder(folder, DirectoryHandle::LastLink::refuse,
                    [](const DirectoryHandle& opened) { return removeIcon(opened); });
}

QString DirectoryFile::icon(const QString& folder)
{
    return onFolder(folder, DirectoryHandle::LastLink::follow,
                    [](const DirectoryHandle& opened) { return icon(opened); });
}

Result<QString> DirectoryFile::iconOf(const QByteArray& text)
{
    KeyFile file = newKeyFile();
    if (const Result<void> parsed = parse(text, file.get()); !parsed)
        return Result<QString>::failure(parsed.error());
    return iconIn(file.get());
}

} // namespace pigmo
