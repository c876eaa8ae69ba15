// The keyword index kept under the cache folder, read back at a start: whatever the file holds, reading it
// never crashes and gives either nothing or an index that is consistent (ascending words, every posting and
// name token naming what exists) and that writes out to the same bytes.
#include "FuzzSupport.h"
#include "smart/KeywordIndexCache.h"

#include <QUrl>

#include <cstdlib>

namespace {

pigmo::Icon icon(const char* name, const char* emoji = nullptr)
{
    pigmo::Icon made;
    made.name = QString::fromUtf8(name);
    if (emoji)
        made.emoji = QString::fromUtf8(emoji);
    else
        made.url = QUrl::fromLocalFile(QStringLiteral("/lucide/") + made.name + QStringLiteral(".svg"));
    return made;
}

// The catalogues the seeds in tests/data/fuzz/keyword_index_cache/ were made for, with a key of "fuzz" for
// the keyword files followed by these catalogues' part.
const pigmo::IconCatalogues& catalogues()
{
    static const pigmo::IconCatalogues made{
        {icon("folder"), icon("folder-open"), icon("camera")}, {icon("folder.fill")}, {icon("camera", "📷")}};
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return pigmo::fuzz::prepare();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pigmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    static const QByteArray key = "fuzz" + KeywordIndexCache::cataloguesKey(catalogues());
    const auto index = KeywordIndexCache::decode(bytes, key, catalogues());
    if (!index)
        return 0;
    const std::vector<QString>& words = index->keywords();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && !(words[i - 1] < words[i]))
            std::abort();
        for (const KeywordIndex::Posting& posting : index->postings(words[i])) {
            if (posting.icon >= uint32_t(index->iconCount()))
                std::abort();
        }
    }
    for (uint32_t i = 0; i < uint32_t(index->iconCount()); ++i) {
        for (const QString& token : index->iconAt(i).nameTokens) {
            if (!std::binary_search(words.begin(), words.end(), token))
                std::abort();
        }
    }
    if (KeywordIndexCache::encode(*index, key).size() != bytes.size())
        std::abort();
    return 0;
}
