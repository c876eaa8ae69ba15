/*
 * Path helpers for the editor. They standardize paths, find the one parent all edited folders
 * share, turn it into a display text with the home folder shortened, and list a parent's
 * subfolders sorted by name. SiblingFolders runs that listing on a thread pool whenever the shared
 * parent changes or a refresh is forced, and keeps the last result. It applies the excluded set
 * each time folders() is read, so a change to the exclusions alone needs no new listing. It emits
 * changed when the parent, the listing or the exclusions change.
 */
#include "ui/editor/FolderLocation.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace pigmo {
namespace {

QString lastComponent(const QString& path)
{
    // With no slash, lastIndexOf gives -1 and the whole string is returned: "/a/b" gives "b", and
    // "b" gives "b".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString FolderLocation::standardized(const QString& path)
{
    // After this, a trailing slash remains only on the root: "/Users/me/" becomes "/Users/me", and
    // "/" stays "/".
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean;
}

QString FolderLocation::parentOf(const QString& folderPath)
{
    // Appending "/.." and cleaning goes up one level: "/a/b/" becomes "/a/b/..", which becomes
    // "/a".
    return standardized(standardized(folderPath) + QStringLiteral("/.."));
}

std::optional<QString> FolderLocation::commonParent(const QStringList& folderPaths)
{
    // An empty list gives no parent, just as differing parents do.
    if (folderPaths.isEmpty())
        return std::nullopt;
    const QString first = parentOf(folderPaths.first());
    for (const QString& path : folderPaths) {
        // "/a/x" and "/a/y" share "/a". Adding "/b/z" gives no common parent.
        if (parentOf(path) != first)
            return std::nullopt;
    }
    return first;
}

QString FolderLocation::abbreviatingHome(const QString& path, const QString& homePath)
{
    const QString home = standardized(homePath);
    // An empty or relative home leaves the path unchanged.
    if (home.isEmpty() || !home.startsWith(u'/'))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash in the prefix stops "/Users/meg" matching home "/Users/me". When home is the root
    // "/", every absolute path gets "~/".
    const QString below = home == QStringLiteral("/") ? home : home + u'/';
    if (path.startsWith(below))
        return QStringLiteral("~/") + path.mid(below.size());
    return path;
}

std::optional<QString> FolderLocation::text(const QStringList& folderPaths, const QString& homePath,
                                            const QString& multipleLocations)
{
    if (folderPaths.isEmpty())
        return std::nullopt;
    const std::optional<QString> parent = commonParent(folderPaths);
    if (!parent)
        return multipleLocations;
    QString shown = abbreviatingHome(*parent, homePath);
    if (shown.size() >= 2 && shown.endsWith(u'/'))
        shown.chop(1);
    // Empty parts are dropped, so "~/Music" becomes "~", separator, "Music". A parent that is the
    // root gives an empty text, not nullopt.
    return shown.split(u'/', Qt::SkipEmptyParts).join(separator);
}

QStringList FolderLocation::listSiblings(const QString& parent, const QSet<QString>& excluded)
{
    QStringList folders;
    // Only real subdirectories are listed: no ".", no "..", no symbolic links.
    QDirIterator entries(parent, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!excluded.contains(standardized(path)))
            folders.append(path);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode is off, so "10" sorts before "9".
    collator.setNumericMode(false);
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i)
        keys.append({collator.sortKey(lastComponent(folders[i]).toCaseFolded()), i}); // folded: also in "C"
    // A stable sort keeps the directory order among names that compare equal.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(folders.size());
    for (const auto& key : keys)
        sorted.append(folders[key.second]);
    return sorted;
}

SiblingFolders::SiblingFolders(QThreadPool& listings, QObject* parent)
    : QObject(parent)
    , listings_(listings)
{
}

SiblingFolders::~SiblingFolders() = default;

void SiblingFolders::update(const std::optional<QString>& parent, const QSet<QString>& excluded, bool force)
{
    // The old exclusion set is compared before it is overwritten.
    const bool exclusionChanged = excluded != excluded_;
    excluded_ = excluded;
    // force relists even the same parent; FolderPreviewColumn::setPreviews always forces.
    if (parent != parent_ || force) {
        // A new listing of the same parent keeps the last one shown meanwhile: the siblings do not vanish
        // (and take the keyboard focus away) every time a folder is added.
        if (parent != parent_)
            listed_.clear();
        parent_ = parent;
        startListing();
        // Emitted at once, with the old list (same parent) or an empty one (new parent), and again
        // when the listing arrives.
        Q_EMIT changed();
    } else if (exclusionChanged) {
        Q_EMIT changed();
    }
}

QStringList SiblingFolders::folders() const
{
    QStringList shown;
    for (const QString& path : listed_) {
        // Exclusions are applied on each read, so an excluded folder disappears without a new
        // listing.
        if (!excluded_.contains(FolderLocation::standardized(path)))
            shown.append(path);
    }
    return shown;
}

void SiblingFolders::startListing()
{
    if (watcher_) {
        // The older listing's result is dropped; its thread finishes on its own.
        watcher_->disconnect(this);
        watcher_->deleteLater();
        watcher_ = nullptr;
    }
    // With no parent, nothing is listed; update has already cleared listed_ when the parent
    // changed to none.
    if (!parent_)
        return;
    auto promise = std::make_shared<QPromise<QStringList>>();
    watcher_ = new QFutureWatcher<QStringList>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
        // Older watchers were disconnected, so watcher_ is the one that just finished.
        listed_ = watcher_->result();
        watcher_->deleteLater();
        watcher_ = nullptr;
        Q_EMIT changed();
    });
    watcher_->setFuture(promise->future());
    promise->start();
    // The task holds nothing of this object: a listing hung on a vanished parent outlives it harmlessly.
    listings_.start([parent = *parent_, promise] {
        // Listed with no exclusions, because folders() applies them when it is read.
        promise->addResult(FolderLocation::listSiblings(parent, {}));
        promise->finish();
    });
}

} // namespace pigmo
