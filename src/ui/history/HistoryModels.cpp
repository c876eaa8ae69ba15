/*
 * Adapts the colorization history store into two list models, and supplies the path and date
 * formats their accessible text uses. `HistoryLogModel` shows the log reversed: it counts the
 * entries it has announced in `shown_` and maps rows to log positions from the end.
 * `FolderStylesModel` rebuilds its groups and resets on every change of the styles. `displayPath`
 * shortens home paths to "~". `historyDateText` builds a medium date and a short time for one
 * language.
 */
#include "ui/history/HistoryModels.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace pigmo {
namespace {

// A path as a folder: without trailing slashes (the root stays "/").
QString withoutTrailingSlash(QString path)
{
    // "/a/b//" becomes "/a/b", while "/" is left alone.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

HistoryLogModel::HistoryLogModel(const ColorizationHistoryStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store)
    , shown_(store.chronologicalLog().size())
{
    connect(&store, &ColorizationHistoryStore::chronologicalLogChanged, this, &HistoryLogModel::follow);
}

// Entries appended at the log's end become rows at the top; anything else (a first load) resets the list.
void HistoryLogModel::follow()
{
    const qsizetype now = store_.chronologicalLog().size();
    // Growth from a non-empty count inserts the new rows at the top. Five shown and eight now
    // inserts rows 0 to 2. `shown_` changes between the begin and end calls, so the count is new
    // when the insert ends. A first load from zero, a shrink or an unchanged size resets instead.
    if (now > shown_ && shown_ > 0) {
        beginInsertRows({}, 0, int(now - shown_ - 1));
        shown_ = now;
        endInsertRows();
        return;
    }
    beginResetModel();
    shown_ = now;
    endResetModel();
}

int HistoryLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_);
}

const HistoryLogEntry& HistoryLogModel::entry(int row) const
{
    // Row 0 is the newest entry: with five shown, row 0 reads position 4 and row 4 reads position
    // 0.
    return store_.chronologicalLog()[shown_ - 1 - row];
}

QString HistoryLogModel::key(int row) const
{
    return QString::number(shown_ - 1 - row);
}

int HistoryLogModel::rowOfKey(const QString& key) const
{
    bool ok = false;
    const qsizetype position = key.toLongLong(&ok);
    // A key that is not a number, or lies outside the entries shown, has no row.
    if (!ok || position < 0 || position >= shown_)
        return -1;
    return int(shown_ - 1 - position);
}

QVariant HistoryLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown_)
        return {};
    const HistoryLogEntry& logEntry = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case PathRole:
        return logEntry.folderPath;
    case Qt::AccessibleTextRole: {
        const QFileInfo folder(logEntry.folderPath);
        // `path()` gives the folder's parent directory, shown shortened against the home
        // directory.
        return QStringList{folder.fileName(), displayPath(folder.path(), QDir::homePath()),
                           historyDateText(logEntry.timestamp, language_)}
            .join(QStringLiteral(", "));
    }
    case KeyRole:
        return key(index.row());
    case DateRole:
        return logEntry.timestamp;
    default:
        return {};
    }
}

void HistoryLogModel::setLanguage(const QString& code)
{
    if (code == language_)
        return;
    language_ = code;
    // Only the accessible text depends on the language, so only that role is reported changed.
    if (shown_ > 0)
        Q_EMIT dataChanged(index(0), index(int(shown_ - 1)), {Qt::AccessibleTextRole});
}

FolderStylesModel::FolderStylesModel(const ColorizationHistoryStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store)
    , groups_(grouped(store.folderStyles()))
{
    connect(&store, &ColorizationHistoryStore::folderStylesChanged, this, &FolderStylesModel::regroup);
}

void FolderStylesModel::regroup()
{
    beginResetModel();
    groups_ = grouped(store_.folderStyles());
    endResetModel();
}

int FolderStylesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(groups_.size());
}

QVariant FolderStylesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= groups_.size())
        return {};
    if (role == Qt::DisplayRole)
        return groups_[index.row()].parentPath;
    return {};
}

int FolderStylesModel::rowOfFolder(const QString& path) const
{
    for (int row = 0; row < groups_.size(); ++row) {
        for (const Folder& folder : groups_[row].folders) {
            if (folder.path == path)
                return row;
        }
    }
    return -1;
}

QList<FolderStylesModel::Group> FolderStylesModel::grouped(const QMap<QString, ColorizationData>& styles)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto ascending = [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };

    // The styles iterate in code-point order of the paths, which the stable sorts keep for ties.
    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        // The trailing slash is stripped first, so "/a/b/" groups under "/a" with the name "b";
        // the stored path keeps the key as it was.
        const QFileInfo info(withoutTrailingSlash(it.key()));
        const QString parent = info.path();
        auto index = groupIndex.constFind(parent);
        // A parent seen for the first time gets a new group at the end, remembered by index for
        // later folders.
        if (index == groupIndex.cend()) {
            index = groupIndex.insert(parent, groups.size());
            groups.append({parent, {}});
        }
        groups[*index].folders.append({info.fileName(), it.key(), it.value()});
    }
    for (Group& group : groups)
        std::ranges::stable_sort(group.folders, ascending, &Folder::name);
    std::ranges::stable_sort(groups, ascending, &Group::parentPath);
    return groups;
}

QString displayPath(const QString& path, const QString& home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    // An empty or root home would shorten nothing sensibly, so the path is returned unchanged.
    if (base.isEmpty() || base == u"/")
        return path;
    // With home "/home/me/", "/home/me" gives "~" and "/home/me/docs" gives "~/docs".
    if (path == base || path == base + u'/')
        return QStringLiteral("~");
    if (path.startsWith(base + u'/'))
        return u'~' + path.mid(base.size());
    return path;
}

QString historyDateText(const QDateTime& timestamp, const QString& languageCode)
{
    const QLocale locale(languageCode);
    // The medium date: the long date without its weekday and with the month abbreviated.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Drops "dddd" with a following comma, period or Arabic comma and spaces: "dddd, MMMM d, yyyy"
    // becomes "MMMM d, yyyy" and then "MMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.،]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = timestamp.toLocalTime();
    return locale.toString(local.date(), format.trimmed()) + QStringLiteral(" ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace pigmo
