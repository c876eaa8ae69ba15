#pragma once

// Histories of a chosen size for the benchmarks: both history files with `count` entries each, written to
// the disk before the timed part as a history written long before is.
#include "model/StyleJson.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/HistoryLogEntry.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <map>
#include <unistd.h>

namespace pigmo::bench {

inline ColorizationData sampleStyle(int n)
{
    return ColorizationData{HSL{double(n % 360), 80, 45}, 0.6,
                            Icon{QUrl::fromLocalFile(QStringLiteral("/usr/share/pigmo2/lucide/folder-heart.svg")),
                                 {},
                                 {},
                                 QStringLiteral("folder-heart"),
                                 {}},
                            170, IconStyle::vibrant()};
}

// The texts of both history files.
struct HistoryTexts {
    QByteArray log;
    QByteArray styles;
};

inline HistoryTexts encodeHistory(int count)
{
    QList<HistoryLogEntry> entries;
    QByteArrayList styles;
    for (int n = 0; n < count; ++n) {
        const QString path = QStringLiteral("/home/ana/Archive/folder %1").arg(n);
        entries.append({path, sampleStyle(n), historyTimestampNow()});
        styles.append(json::quoted(path) + ':' + *json::encode(sampleStyle(n)));
    }
    return {*HistoryLogFile::encode(entries), '{' + styles.join(',') + '}'};
}

inline void writeSynced(const QString& path, const QByteArray& text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.flush();
    ::fdatasync(file.handle());
}

// Replaces both history files in `directory` with `count` entries each (or removes them for none). Each size
// is encoded once, so that the set-up leaves little to clean up for the timed part.
inline void writeHistory(const QString& directory, int count)
{
    QFile::remove(directory + u'/' + HistoryLogFile::name);
    QFile::remove(directory + u'/' + FolderStylesFile::name);
    if (count == 0)
        return;
    static std::map<int, HistoryTexts> encoded;
    if (!encoded.contains(count))
        encoded.emplace(count, encodeHistory(count));
    writeSynced(directory + u'/' + HistoryLogFile::name, encoded[count].log);
    writeSynced(directory + u'/' + FolderStylesFile::name, encoded[count].styles);
}

} // namespace pigmo::bench
