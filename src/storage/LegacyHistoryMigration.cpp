/*
 * Moves the history kept in the preferences into the colorization history store, once. The legacy
 * value is decoded as a JSON array of records, and each record that has a URL is recorded in one
 * store batch. Only once the store reports everything written is the legacy key removed, the old
 * image folder deleted and the migrated flag set. When the write fails, the flag stays unset, so
 * the next call runs the whole migration again. Absent or unreadable legacy data is left in place
 * and only marks the migration done.
 */
#include "storage/LegacyHistoryMigration.h"

#include "base/Log.h"
#include "model/StyleJson.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pigmo {
namespace {

// One record of the legacy history.
struct HistoryColorizationData {
    ColorizationData data;
    std::optional<QUrl> url;
    QString imageID; // read, never used

    [[maybe_unused]] friend bool operator==(const HistoryColorizationData&, const HistoryColorizationData&) = default;
};

// Reads "data", then "url", then "imageID", and answers the first failure met. "url" may be
// absent, but when present it must parse as a non-empty, valid URL.
Result<HistoryColorizationData> legacyRecordFromJson(const json::Element& json)
{
    using R = Result<HistoryColorizationData>;
    const auto found = json::objectOf(json, "a record is not an object");
    if (!found)
        return R::failure(found.error());
    const json::Object& object = *found;
    HistoryColorizationData record;
    const auto data = json::member(object, "data");
    if (!data)
        return R::failure(json::missingMemberError("data"));
    if (auto valid = json::read(*data, &record.data); !valid)
        return R::failure(valid.error());

    auto url = json::optionalText(object, "url");
    if (!url)
        return R::failure(url.error());
    if (*url) {
        const QUrl parsed(**url, QUrl::StrictMode);
        if (parsed.isEmpty() || !parsed.isValid())
            return R::failure(QStringLiteral("The data couldn't be read because \"url\" is no valid URL."));
        record.url = parsed;
    }

    auto imageID = json::requiredText(object, "imageID");
    if (!imageID)
        return R::failure(imageID.error());
    record.imageID = std::move(imageID).value();
    return record;
}

// A value that is not an array, or any one bad record, makes the whole history unreadable, so
// nothing is ever migrated in part.
std::optional<QList<HistoryColorizationData>> decodeLegacyHistory(const QByteArray& bytes)
{
    auto json = json::parse(bytes);
    const std::optional<std::vector<json::Element>> elements = json ? json->array() : std::nullopt;
    if (!elements)
        return std::nullopt;
    QList<HistoryColorizationData> records;
    for (const json::Element& element : *elements) {
        auto record = legacyRecordFromJson(element);
        if (!record)
            return std::nullopt;
        records.append(std::move(record).value());
    }
    return records;
}

QString legacyImageFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ColorizedImages");
}

// A symbolic link to a folder is removed as a link: its target is left alone.
bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

void migrateLegacyHistoryIfNeeded(ColorizationHistoryStore& store)
{
    if (Preferences::value(prefs::historyStoreMigrated))
        return;
    const QByteArray legacy = Preferences::value(prefs::legacyHistoryIDs);
    const auto records = legacy.isEmpty() ? std::nullopt : decodeLegacyHistory(legacy);
    if (!records) { // nothing there, or unreadable: left in place and never read again
        Preferences::setValue(prefs::historyStoreMigrated, true);
        return;
    }

    store.beginBatch(); // both files written once, at its end
    for (const HistoryColorizationData& record : *records) {
        // Records without a URL are skipped but still counted in the final log line.
        if (!record.url)
            continue;
        // A file URL gives its local path; with any other scheme only the URL's path is kept.
        const QString path = record.url->isLocalFile() ? record.url->toLocalFile() : record.url->path();
        store.record(path, record.data);
    }
    store.endBatch();
    if (const Result<void> moved = store.written(); !moved) {
        log::warning(QStringLiteral("The legacy history stays in the preferences until it is written: ") +
                     moved.error());
        return;
    }
    Preferences::remove(prefs::legacyHistoryIDs);

    const QString images = legacyImageFolder();
    // `exists` follows links, so a dangling link is caught only by `isSymLink`.
    if (QFileInfo(images).exists() || QFileInfo(images).isSymLink()) {
        if (removeEntry(images))
            log::print(QStringLiteral("Removed legacy ColorizedImages folder"));
    }
    // Set even when the folder could not be removed, so removal is never retried.
    Preferences::setValue(prefs::historyStoreMigrated, true);
    log::print(QStringLiteral("Migrated %1 legacy history entries to new store").arg(records->size()));
}

} // namespace pigmo
