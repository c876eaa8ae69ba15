/*
 * Tests KeywordIndexCache, the binary form of a KeywordIndex. An index encoded and then decoded
 * with the same key and catalogues must match the built one in every field a reader can see. The
 * key must change with the keyword files, the languages and the catalogues. A truncated, padded,
 * altered or foreign file must come back as null, or must at least keep its postings within the
 * icon table. The last test runs SmartIconService three times over one cache file, showing that it
 * writes the file, reads a valid one instead of building, and rebuilds over a damaged one.
 */
#include "smart/KeywordIndexCache.h"

#include "SmartTestIndex.h"
#include "SmartTestSupport.h"
#include "catalogue/IconsModel.h"
#include "smart/SmartIconService.h"
#include "storage/BundleResources.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace pigmo;
using namespace std::chrono_literals;
using pigmo::test::emojiIcon;
using pigmo::test::lucideIcon;
using pigmo::test::symbolIcon;

namespace {

// Everything a reader of the index can see, compared field by field.
void expectSameIndex(const KeywordIndex& read, const KeywordIndex& built)
{
    // The keyword lists and icon counts are asserted first, so the index-by-index loops below
    // never step past the end of either index.
    ASSERT_EQ(read.keywords(), built.keywords());
    ASSERT_EQ(read.iconCount(), built.iconCount());
    for (uint32_t i = 0; i < uint32_t(built.iconCount()); ++i) {
        const KeywordIndex::IconEntry& a = read.iconAt(i);
        const KeywordIndex::IconEntry& b = built.iconAt(i);
        EXPECT_EQ(a.key, b.key);
        EXPECT_TRUE(a.icon == b.icon) << a.key.toStdString();
        EXPECT_EQ(a.library, b.library);
        EXPECT_EQ(a.nameTokens, b.nameTokens);
        EXPECT_EQ(a.tokenCount, b.tokenCount);
        EXPECT_EQ(a.hasBaseIcon, b.hasBaseIcon);
        // Lookup by key must return the very entry at the same position in the decoded index, not
        // merely an equal one.
        EXPECT_EQ(read.iconForKey(b.key), &a);
    }
    for (const QString& word : built.keywords()) {
        const auto a = read.postings(word);
        const auto b = built.postings(word);
        ASSERT_EQ(a.size(), b.size()) << word.toStdString();
        for (size_t p = 0; p < b.size(); ++p) {
            EXPECT_EQ(a[p].icon, b[p].icon);
            EXPECT_EQ(a[p].relevance, b[p].relevance);
            EXPECT_EQ(a[p].isNameToken, b[p].isNameToken);
        }
    }
    EXPECT_EQ(read.countryFlagCount(), built.countryFlagCount());
    EXPECT_TRUE(read.catalogues().lucide == built.catalogues().lucide);
    EXPECT_TRUE(read.catalogues().emoji == built.catalogues().emoji);
}

class KeywordIndexCacheTest : public testing::Test {
protected:
    KeywordIndexCacheTest()
    {
        // Five entries with folder listed twice; per the trailing note, only the last is kept.
        data.catalogues.lucide = {lucideIcon("folder"), lucideIcon("folder-open"), lucideIcon("camera"),
                                  lucideIcon("receipt"), lucideIcon("folder")}; // listed twice: the last kept
        data.catalogues.sf = {symbolIcon("folder.fill")};
        // The last emoji has an empty glyph. The flag emoji is also the key used in the
        // country_flags file below.
        data.catalogues.emoji = {emojiIcon(germany(), "flag Germany"), emojiIcon(QString::fromUtf8("📷"), "camera"),
                                 emojiIcon({}, "no emoji")};
        data.languages = {"en", "de"};
        data.writeFile("lucide_keywords_en", R"({"camera": {"photo": 3, "lens": 0}, "receipt": {"invoice": 3}})");
        data.writeFile("lucide_keywords_de", R"({"receipt": {"Rechnung": 2}})");
        data.writeFile("emoji_keywords_en", QString::fromUtf8(R"({"📷": {"photo": 3}})").toUtf8());
        data.writeFile("country_flags", QString::fromUtf8(R"({"🇩🇪": ["Germany", "Deutschland"]})").toUtf8());
    }

    static QString germany() { return QString::fromUtf8("🇩🇪"); }
    // Recomputed on each call from the current files, languages and catalogues, so the key test
    // can change data and watch the key move.
    QByteArray key() const { return KeywordIndexCache::keyOf(data.sources(), data.catalogues); }

    test::TestSources data;
};

TEST_F(KeywordIndexCacheTest, ReadsBackTheIndexItWasMadeFor)
{
    const auto built = KeywordIndex::build(data.sources());
    // decode is given the expected key and catalogues, and the foreign-file test shows that both
    // must match what the file was encoded for.
    const auto read = KeywordIndexCache::decode(KeywordIndexCache::encode(*built, key()), key(), data.catalogues);
    ASSERT_NE(read, nullptr);
    expectSameIndex(*read, *built);
    // Lower-case lookups find entries written with capitals, in the flag file and the German
    // keyword file alike.
    EXPECT_EQ(read->countryFlag("deutschland"), germany());
    EXPECT_EQ(read->iconKeys("rechnung"), QStringList{"lucide:receipt"});
}

// The fuzz target's seed is a whole file of this format, so that the fuzzing starts from files that are read.
TEST_F(KeywordIndexCacheTest, TheFuzzSeedIsReadWhole)
{
    // The seed is stored under the test data directory named by PIGMO_TEST_DATA_DIR.
    QFile seed(QStringLiteral(PIGMO_TEST_DATA_DIR "/fuzz/keyword_index_cache/small-index.bin"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const IconCatalogues catalogues{{lucideIcon("folder"), lucideIcon("folder-open"), lucideIcon("camera")},
                                    {symbolIcon("folder.fill")},
                                    {emojiIcon(QString::fromUtf8("📷"), "camera")}};
    // Decoding uses "fuzz" followed by the catalogues key, so these three catalogues must be
    // exactly the ones the seed was made for.
    const auto read =
        KeywordIndexCache::decode(seed.readAll(), "fuzz" + KeywordIndexCache::cataloguesKey(catalogues), catalogues);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->iconKeys("photo"), (QStringList{"lucide:camera", QString::fromUtf8("emoji:📷")}));
    EXPECT_EQ(read->countryFlag("germany"), germany());
}

TEST_F(KeywordIndexCacheTest, TheWholeBundleReadsBackAsBuilt)
{
    const IconsModel icons(BundleResources::directory());
    // The real bundle with four languages, so the round trip covers full-size tables and not only
    // the small fixture.
    const IndexSources sources{{icons.lucideIcons(), icons.sfIcons(), icons.emojisIcons()},
                               {"en", "fr", "ja", "ru"},
                               BundleResources::path(QStringLiteral("keywords"))};
    const auto built = KeywordIndex::build(sources);
    const QByteArray bundleKey = KeywordIndexCache::keyOf(sources, sources.catalogues);
    const auto read =
        KeywordIndexCache::decode(KeywordIndexCache::encode(*built, bundleKey), bundleKey, sources.catalogues);
    ASSERT_NE(read, nullptr);
    expectSameIndex(*read, *built);
}

TEST_F(KeywordIndexCacheTest, TheKeyFollowsTheFilesTheLanguagesAndTheCatalogues)
{
    const QByteArray before = key();
    EXPECT_EQ(key(), before);
    data.writeFile("lucide_keywords_de", R"({"receipt": {"Quittung": 2}})");
    const QByteArray otherFile = key();
    EXPECT_NE(otherFile, before);
    data.languages = {"en"};
    EXPECT_NE(key(), otherFile);
    // Languages are restored so that this last comparison differs from otherFile only by the added
    // catalogue icon.
    data.languages = {"en", "de"};
    data.catalogues.lucide.append(lucideIcon("image"));
    EXPECT_NE(key(), otherFile);
}

// A cache that is not the one made for these sources, or not whole, is never taken: every shorter file, a
// changed byte anywhere in the header or the tables, another key and other catalogues give nothing (or, for a
// changed byte that keeps the file consistent, an index whose every posting names an existing icon).
TEST_F(KeywordIndexCacheTest, ADamagedOrForeignFileIsTakenAsAbsent)
{
    const auto built = KeywordIndex::build(data.sources());
    const QByteArray file = KeywordIndexCache::encode(*built, key());
    // Every proper prefix, down to the empty array, must be rejected.
    for (qsizetype size = 0; size < file.size(); ++size)
        EXPECT_EQ(KeywordIndexCache::decode(file.first(size), key(), data.catalogues), nullptr) << size;
    // Four appended zero bytes are rejected too, so the data must end exactly where the encoding
    // ends.
    EXPECT_EQ(KeywordIndexCache::decode(file + QByteArray(4, '\0'), key(), data.catalogues), nullptr);
    for (qsizetype at = 0; at < file.size(); ++at) {
        // Each byte in turn is XORed with its lowest bit, its top bit and all eight bits.
        for (const char change : {char(0x01), char(0x80), char(0xff)}) {
            QByteArray damaged = file;
            damaged[at] = char(damaged[at] ^ change);
            const auto read = KeywordIndexCache::decode(damaged, key(), data.catalogues);
            // A damaged file may still decode if it stays consistent. In that case the only
            // requirement is the bound on posting indices.
            if (!read)
                continue;
            for (const QString& word : read->keywords()) {
                for (const KeywordIndex::Posting& posting : read->postings(word))
                    EXPECT_LT(posting.icon, uint32_t(read->iconCount())) << at;
            }
        }
    }
    QByteArray otherKey = key();
    // Flipping one bit of the key's first byte is enough for the file to be refused.
    otherKey[0] = char(otherKey[0] ^ 1);
    EXPECT_EQ(KeywordIndexCache::decode(file, otherKey, data.catalogues), nullptr);
    IconCatalogues renamed = data.catalogues;
    // Same number of icons with one name changed at position 2, from camera to image, which must
    // also be refused.
    renamed.lucide[2] = lucideIcon("image");
    EXPECT_EQ(KeywordIndexCache::decode(file, key(), renamed), nullptr);
}

// The service keeps what it built and reads it back at the next start; a file it cannot use is built over.
TEST_F(KeywordIndexCacheTest, TheServiceKeepsItsIndexAndReadsItBack)
{
    const QString path = KeywordIndexCache::filePath();
    // Removing the file makes the first service build the index and write the file itself.
    QFile::remove(path);
    {
        SmartIconService first([this] { return data.sources(); });
        ASSERT_TRUE(first.waitUntilReady(10s));
        first.shutdown();
    }
    ASSERT_TRUE(QFile::exists(path));

    // A file made for these sources from other keyword files: what the next start answers shows it was read.
    test::TestSources other;
    other.catalogues = data.catalogues;
    other.languages = data.languages;
    other.writeFile("lucide_keywords_en", R"({"camera": {"lens": 3, "zeppelin": 3}})");
    // Written under data's key but built from other keyword files, so only an index read from this
    // file knows zeppelin.
    ASSERT_TRUE(KeywordIndexCache::write(path, *KeywordIndex::build(other.sources()), key()));
    {
        SmartIconService second([this] { return data.sources(); });
        ASSERT_TRUE(second.waitUntilReady(10s));
        const auto matches = second.scoreIcons("zeppelin", std::nullopt, false);
        ASSERT_FALSE(matches.isEmpty());
        EXPECT_EQ(matches.front().key, "lucide:camera");
    }

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Overwritten with a short string that does not form a valid cache. The third service must
    // rebuild rather than fail.
    damaged.write("PGKI and nothing else");
    damaged.close();
    {
        SmartIconService third([this] { return data.sources(); });
        ASSERT_TRUE(third.waitUntilReady(10s));
        const auto matches = third.scoreIcons("invoice", std::nullopt, false);
        ASSERT_FALSE(matches.isEmpty());
        EXPECT_EQ(matches.front().key, "lucide:receipt");
        // zeppelin no longer matches, which shows the index was rebuilt from data's own files.
        EXPECT_TRUE(third.scoreIcons("zeppelin", std::nullopt, false).isEmpty());
        third.shutdown();
    }
    // After the rebuild, the file on disk is read directly with the keyword-file key and a
    // catalogue callback, and it must match a fresh build.
    const auto kept = KeywordIndexCache::read(path, KeywordIndexCache::keywordFilesKey(data.sources()),
                                              [this]() -> const IconCatalogues& { return data.catalogues; });
    ASSERT_NE(kept, nullptr);
    expectSameIndex(*kept, *KeywordIndex::build(data.sources()));
}

} // namespace
