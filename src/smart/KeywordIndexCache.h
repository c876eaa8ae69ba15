#pragma once

#include "smart/KeywordIndex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace pigmo {

// A built keyword index kept on disk, so that a start reads it back instead of building it again: one compact
// file under the cache folder ($XDG_CACHE_HOME/io.velmar.pigmo2/keyword-index), replaced whole.
//
// The file belongs to the index built from exactly one set of sources, named by its key: a hash of the
// keyword files of the languages read (their contents), the country names, the languages themselves and the
// catalogues' names. The catalogue entries themselves are not in the file: each icon names its entry by
// position, and the loaded catalogues give it.
//
// The file is data from outside the program: one that is short, damaged, of another format or another key,
// or inconsistent in any way (a posting naming an icon that does not exist, words out of order) is taken as
// absent, and the index is built instead. Reading never trusts a length or a position before checking it.
class KeywordIndexCache {
public:
    // The key of the index that `sources` build from `catalogues` (which replace the sources' own): the part
    // of the keyword files and languages, then the part of the catalogues.
    static QByteArray keyOf(const IndexSources& sources, const IconCatalogues& catalogues);
    // The first part: reads the keyword files of the languages; a file that cannot be read counts as empty, as
    // the build skips it.
    static QByteArray keywordFilesKey(const IndexSources& sources);
    // The second part, `cataloguesKeySize` bytes.
    static QByteArray cataloguesKey(const IconCatalogues& catalogues);
    static constexpr qsizetype cataloguesKeySize = 16;

    // The catalogues, asked for (and waited for) only once everything that does not need them is read, so
    // that a start reads the file while its catalogues load.
    using CataloguesLater = std::function<const IconCatalogues&()>;

    // The file's bytes for `index`, built from the sources of `key`.
    static QByteArray encode(const KeywordIndex& index, QByteArrayView key);
    // The index the bytes hold, its icons taken from `catalogues`; nothing unless the bytes are a whole,
    // consistent file of this format made for `key` and these catalogues.
    static std::shared_ptr<const KeywordIndex> decode(QByteArrayView bytes, QByteArrayView key,
                                                      const IconCatalogues& catalogues);
    // The same for a file whose key begins with `keywordFilesKey`, the rest of the key checked against the
    // catalogues once they are given.
    static std::shared_ptr<const KeywordIndex> decode(QByteArrayView bytes, QByteArrayView keywordFilesKey,
                                                      const CataloguesLater& catalogues);

    // The cache file of this user.
    static QString filePath();
    // The index of the file at `path` (mapped, not read), as `decode` reads it; nothing when there is none.
    static std::shared_ptr<const KeywordIndex> read(const QString& path, QByteArrayView keywordFilesKey,
                                                    const CataloguesLater& catalogues);
    // Replaces the file at `path` (its folder made when missing); false when it could not be written, which
    // costs only the next start's time.
    static bool write(const QString& path, const KeywordIndex& index, QByteArrayView key);
};

} // namespace pigmo
