/*
 * Stores a built keyword index on disk and reads it back, checked against a key made from hashes
 * of the keyword files and the catalogues. encode writes a header holding that key, then the index
 * tables, through Encoder. decode reads them back through Decoder and checks every count, offset
 * and reference as it goes. Only once the whole file has parsed does it ask for the catalogues,
 * compare the catalogue half of the key and the stored sizes, and attach each icon's catalogue
 * entry by its stored position. read maps the file and decodes it; write encodes the index and
 * replaces the file whole.
 */
#include "smart/KeywordIndexCache.h"

#include "base/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <xxhash.h>

#include <array>
#include <cstring>
#include <limits>

namespace pigmo {
namespace {

// The file: a header (magic, format, byte order, key), then the words, the icons, the postings grouped by
// word, the country names and the catalogues' sizes. Every number is 32 bits in this machine's byte order (a
// file of the other order has another byte-order mark and is not read); a text is its length in UTF-16 units
// and the units. Every field is a multiple of two bytes long, so that a text's units start at an even offset.
constexpr std::array<char, 4> magic{'P', 'G', 'K', 'I'};
// A file with any other version number is rejected by decode before its key is read.
constexpr uint32_t formatVersion = 1;
// Written as a native number, so a file from a machine of the other byte order reads back as
// 0x04030201 and fails the header check.
constexpr uint32_t byteOrderMark = 0x01020304;

class Encoder {
public:
    // Appends the value's four bytes as they lie in memory, which is why the file uses this
    // machine's byte order.
    void number(uint32_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
    // A text takes four bytes of length plus two per unit; for example "cat" takes 4 + 6 = 10
    // bytes, an even size, as the layout requires.
    void text(const QString& value)
    {
        number(static_cast<uint32_t>(value.size()));
        bytes_.append(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t)));
    }
    void raw(QByteArrayView value) { bytes_.append(value.data(), value.size()); }
    // Moves the bytes out, leaving the encoder empty.
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

// Reads the fields in order; once a read runs past the end (or a check fails), every later read gives zero
// and `ok()` is false for good.
class Decoder {
public:
    explicit Decoder(QByteArrayView bytes)
        : bytes_(bytes)
    {
    }

    bool ok() const { return ok_; }
    bool atEnd() const { return position_ == bytes_.size(); }
    void fail() { ok_ = false; }
    // ok_ only ever goes from true to false, so one failed check turns every later read into zero.
    bool check(bool condition)
    {
        ok_ = ok_ && condition;
        return ok_;
    }

    // Copies with memcpy because a view into the file carries no alignment for a 32-bit load.
    uint32_t number()
    {
        uint32_t value = 0;
        if (take(sizeof value))
            std::memcpy(&value, bytes_.data() + position_ - qsizetype(sizeof value), sizeof value);
        return value;
    }

    // The view points into the decoded bytes and lives only as long as they do.
    QByteArrayView raw(qsizetype size) { return take(size) ? bytes_.sliced(position_ - size, size) : QByteArrayView(); }

    QString text()
    {
        const uint32_t length = number();
        const qsizetype size = qsizetype(length) * qsizetype(sizeof(char16_t));
        // The length is checked against the units left before the string is allocated, so a
        // corrupt length fails instead of reserving more than the file holds.
        if (!check(qsizetype(length) <= remaining() / qsizetype(sizeof(char16_t))) || !take(size))
            return {};
        // Uninitialized is enough here because memcpy fills every unit.
        QString value(qsizetype(length), Qt::Uninitialized);
        std::memcpy(value.data(), bytes_.data() + position_ - size, size_t(size));
        return value;
    }

    // A count of items of at least `itemSize` bytes each: fails when they could not all fit in what is left,
    // so that no reservation is larger than the file.
    uint32_t count(qsizetype itemSize)
    {
        const uint32_t value = number();
        // For example, with 100 bytes left and itemSize 4, a count up to 25 passes and 26 fails
        // and gives 0.
        check(qsizetype(value) <= remaining() / itemSize);
        return ok_ ? value : 0;
    }

private:
    qsizetype remaining() const { return bytes_.size() - position_; }
    // A negative size or one past the end fails without moving the position.
    bool take(qsizetype size)
    {
        if (!check(size >= 0 && size <= remaining()))
            return false;
        position_ += size;
        return true;
    }

    QByteArrayView bytes_;
    qsizetype position_ = 0;
    bool ok_ = true;
};

// Any library other than sf and emoji maps to the lucide list.
const QList<Icon>& catalogueOf(const IconCatalogues& catalogues, IconLibrary library)
{
    switch (library) {
    case IconLibrary::sf:
        return catalogues.sf;
    case IconLibrary::emoji:
        return catalogues.emoji;
    default:
        return catalogues.lucide;
    }
}

// This fixed order drives every loop over the catalogues in the keys, encode and decode, so
// reordering it changes both the keys and the file layout.
constexpr std::array<IconLibrary, 3> libraries{IconLibrary::lucide, IconLibrary::sf, IconLibrary::emoji};

// Per icon of the index, the catalogue entry it holds: the last one with its key, as the build keeps it.
std::vector<uint32_t> cataloguePositions(const KeywordIndex& index)
{
    // Every icon starts at position 0.
    std::vector<uint32_t> positions(static_cast<size_t>(index.iconCount()), 0);
    for (const IconLibrary library : libraries) {
        const QList<Icon>& catalogue = catalogueOf(index.catalogues(), library);
        for (qsizetype i = 0; i < catalogue.size(); ++i) {
            const std::optional<QString> key = KeywordIndex::iconKey(catalogue[i], library);
            // A later catalogue entry with the same key overwrites an earlier one, so the last
            // position wins; the pointer difference from iconAt(0) is the entry's place in the
            // icon table.
            if (const KeywordIndex::IconEntry* entry = key ? index.iconForKey(*key) : nullptr)
                positions[static_cast<size_t>(entry - &index.iconAt(0))] = static_cast<uint32_t>(i);
        }
    }
    return positions;
}

// Whether `key` is the key of the catalogue entry, without building the entry's key.
bool isKeyOf(const QString& key, const Icon& icon, IconLibrary library)
{
    // Matches the shape iconKey gives: library name, colon, then the name, or for emoji the emoji;
    // an emoji entry without one never matches.
    const QString prefix = libraryName(library) + u':';
    const QString* name = library == IconLibrary::emoji ? (icon.emoji ? &*icon.emoji : nullptr) : &icon.name;
    return name && key.size() == prefix.size() + name->size() && key.startsWith(prefix) &&
           QStringView(key).sliced(prefix.size()) == *name;
}

void hashBytes(Encoder& key, QByteArrayView bytes)
{
    // 128 bits, the same in every process: a collision would hand a start the index of other files.
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), size_t(bytes.size()));
    // Writes the 128-bit hash as four 32-bit numbers, low half first, 16 bytes in all.
    for (const XXH64_hash_t half : {hash.low64, hash.high64}) {
        key.number(static_cast<uint32_t>(half));
        key.number(static_cast<uint32_t>(half >> 32));
    }
}

} // namespace

QByteArray KeywordIndexCache::keyOf(const IndexSources& sources, const IconCatalogues& catalogues)
{
    // The keyword-files part comes first, so the catalogues part is the key's tail of
    // cataloguesKeySize bytes that decode splits off with last and chopped.
    return keywordFilesKey(sources) + cataloguesKey(catalogues);
}

QByteArray KeywordIndexCache::keywordFilesKey(const IndexSources& sources)
{
    Encoder key;
    QStringList languages(sources.languages.cbegin(), sources.languages.cend());
    // Sorted because a set's order is unspecified, and the same languages must always give the
    // same key.
    languages.sort();
    const QDir directory(sources.keywordDirectory);
    const auto hashFile = [&](const QString& name) {
        QFile file(directory.filePath(name));
        key.text(name);
        // The file name is hashed with its contents, so swapping two files changes the key; a
        // missing or unreadable file hashes as empty bytes.
        hashBytes(key, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    };
    for (const QString& code : std::as_const(languages)) {
        hashFile(QStringLiteral("lucide_keywords_%1.json").arg(code));
        hashFile(QStringLiteral("emoji_keywords_%1.json").arg(code));
    }
    hashFile(QStringLiteral("country_flags.json"));
    return key.take();
}

QByteArray KeywordIndexCache::cataloguesKey(const IconCatalogues& catalogues)
{
    // Every entry's name and emoji go in, in catalogue order after the count, so adding, removing,
    // reordering or renaming an entry changes the key; an absent emoji counts as an empty text.
    Encoder names;
    for (const IconLibrary library : libraries) {
        const QList<Icon>& catalogue = catalogueOf(catalogues, library);
        names.number(static_cast<uint32_t>(catalogue.size()));
        for (const Icon& icon : catalogue) {
            names.text(icon.name);
            names.text(icon.emoji.value_or(QString()));
        }
    }
    Encoder key;
    hashBytes(key, names.take());
    return key.take();
}

QByteArray KeywordIndexCache::encode(const KeywordIndex& index, QByteArrayView key)
{
    Encoder file;
    file.raw(QByteArrayView(magic.data(), magic.size()));
    file.number(formatVersion);
    file.number(byteOrderMark);
    file.number(static_cast<uint32_t>(key.size()));
    file.raw(key);
    // Pads an odd-sized key with one zero byte, so that every later field starts at an even
    // offset.
    if (key.size() % 2 != 0)
        file.raw(QByteArrayView("\0", 1));

    file.number(static_cast<uint32_t>(index.keywords_.size()));
    // Gives each word its rank, so name tokens are stored as word numbers rather than repeated
    // texts.
    TextMap<uint32_t> numbers;
    numbers.reserve(index.keywords_.size());
    for (const QString& word : index.keywords_) {
        numbers.emplace(word, static_cast<uint32_t>(numbers.size()));
        file.text(word);
    }

    const std::vector<uint32_t> positions = cataloguePositions(index);
    file.number(static_cast<uint32_t>(index.icons_.size()));
    for (size_t i = 0; i < index.icons_.size(); ++i) {
        const KeywordIndex::IconEntry& icon = index.icons_[i];
        file.text(icon.key);
        file.number(static_cast<uint32_t>(icon.library));
        // Stores the catalogue position rather than the icon; decode takes the icon back from the
        // catalogues it is given.
        file.number(positions[i]);
        file.number(static_cast<uint32_t>(icon.tokenCount));
        file.number(icon.hasBaseIcon ? 1 : 0);
        file.number(static_cast<uint32_t>(icon.nameTokens.size()));
        for (const QString& token : icon.nameTokens)
            file.number(numbers.at(token));
    }

    file.number(static_cast<uint32_t>(index.postings_.size()));
    // offsets_ has one entry more than there are words, the last being the postings count; decode
    // reads exactly that many.
    for (const uint32_t offset : index.offsets_)
        file.number(offset);
    for (const KeywordIndex::Posting& posting : index.postings_) {
        file.number(posting.icon);
        // A relevance of -1 is written as 0xFFFFFFFF and cast back to -1 on reading.
        file.number(static_cast<uint32_t>(posting.relevance));
        file.number(posting.isNameToken ? 1 : 0);
    }

    file.number(static_cast<uint32_t>(index.countryFlags_.size()));
    // Written in the hash map's iteration order; decode relies on no order here, only on the names
    // being distinct.
    for (const auto& [name, flag] : index.countryFlags_) {
        file.text(name);
        file.text(flag);
    }
    // These trailing sizes let decode reject catalogues whose lengths changed.
    for (const IconLibrary library : libraries)
        file.number(static_cast<uint32_t>(catalogueOf(index.catalogues_, library).size()));
    return file.take();
}

std::shared_ptr<const KeywordIndex> KeywordIndexCache::decode(QByteArrayView bytes, QByteArrayView key,
                                                              const IconCatalogues& catalogues)
{
    // With the catalogues already at hand, the catalogue half of the key is checked first, then
    // the deferred overload runs with a callback that returns them.
    if (key.size() < cataloguesKeySize || key.last(cataloguesKeySize) != cataloguesKey(catalogues))
        return nullptr;
    return decode(bytes, key.chopped(cataloguesKeySize),
                  [&catalogues]() -> const IconCatalogues& { return catalogues; });
}

std::shared_ptr<const KeywordIndex> KeywordIndexCache::decode(QByteArrayView bytes, QByteArrayView keywordFilesKey,
                                                              const CataloguesLater& catalogues)
{
    Decoder file(bytes);
    const QByteArrayView header = file.raw(qsizetype(magic.size()));
    // The header view is compared only when ok() holds, and the short-circuit skips the version
    // and byte-order reads once the magic differs.
    const bool ours = file.ok() && std::memcmp(header.data(), magic.data(), magic.size()) == 0 &&
                      file.number() == formatVersion && file.number() == byteOrderMark;
    const uint32_t keySize = file.number();
    // The stored key length must equal the expected total before the key itself is read.
    if (!ours || keySize != uint32_t(keywordFilesKey.size() + cataloguesKeySize))
        return nullptr;
    const QByteArrayView storedKey = file.raw(qsizetype(keySize));
    // Only the keyword-files half is compared here; the catalogue half waits until the catalogues
    // are fetched.
    if (!file.ok() || storedKey.first(keywordFilesKey.size()) != keywordFilesKey)
        return nullptr;
    // Skips the zero byte that encode adds after an odd-sized key.
    if (keySize % 2 != 0)
        file.raw(1);

    std::shared_ptr<KeywordIndex> index(new KeywordIndex);
    const uint32_t wordCount = file.count(sizeof(uint32_t));
    index->keywords_.reserve(wordCount);
    for (uint32_t i = 0; i < wordCount && file.ok(); ++i) {
        QString word = file.text();
        // Strictly ascending: the exact and prefix searches rely on it.
        file.check(index->keywords_.empty() || index->keywords_.back() < word);
        index->keywords_.push_back(std::move(word));
    }

    // An icon takes at least six numbers, 24 bytes: the key's length, library, position, token
    // count, base flag and name-token count.
    const uint32_t iconCount = file.count(6 * sizeof(uint32_t));
    std::vector<uint32_t> positions; // per icon, its place in its catalogue
    positions.reserve(iconCount);
    index->icons_.reserve(iconCount);
    index->iconPositions_.reserve(iconCount);
    for (uint32_t i = 0; i < iconCount && file.ok(); ++i) {
        // The icon itself stays empty until the catalogues are known at the end.
        KeywordIndex::IconEntry entry{file.text(), {}, IconLibrary::lucide, {}, 1, false};
        const uint32_t library = file.number();
        const uint32_t position = file.number();
        const uint32_t tokenCount = file.number();
        const uint32_t hasBaseIcon = file.number();
        // Rejects an unknown library, a flag other than 0 or 1, and a token count that is zero or
        // too large for an int.
        if (!file.check(library <= uint32_t(IconLibrary::emoji) && hasBaseIcon <= 1 && tokenCount >= 1 &&
                        tokenCount <= uint32_t(std::numeric_limits<int>::max())))
            break;
        entry.library = static_cast<IconLibrary>(library);
        entry.tokenCount = int(tokenCount);
        entry.hasBaseIcon = hasBaseIcon == 1;
        const uint32_t tokens = file.count(sizeof(uint32_t));
        entry.nameTokens.reserve(tokens);
        for (uint32_t t = 0; t < tokens && file.ok(); ++t) {
            const uint32_t word = file.number();
            // Name tokens are word numbers into the words read above; one out of range fails the
            // file.
            if (file.check(word < wordCount))
                entry.nameTokens.append(index->keywords_[word]);
        }
        // A repeated key fails the file, since iconPositions_ can hold only one entry for it.
        file.check(index->iconPositions_.try_emplace(entry.key, i).second);
        index->icons_.push_back(std::move(entry));
        positions.push_back(position);
    }

    const uint32_t postingCount = file.number();
    index->offsets_.reserve(size_t(wordCount) + 1);
    // Reads wordCount + 1 offsets: the first is 0, each is at least the one before, and the last
    // equals postingCount, so postingsAt stays inside postings_.
    for (uint32_t i = 0; i <= wordCount && file.ok(); ++i) {
        const uint32_t offset = file.number();
        file.check(offset <= postingCount && (i == 0 ? offset == 0 : offset >= index->offsets_.back()) &&
                   (i < wordCount || offset == postingCount));
        index->offsets_.push_back(offset);
    }
    // Each posting takes three numbers, 12 bytes, so a count larger than the file could hold fails
    // before anything is reserved.
    file.check(postingCount <= uint32_t(bytes.size() / qsizetype(3 * sizeof(uint32_t))));
    if (file.ok())
        index->postings_.reserve(postingCount);
    for (uint32_t i = 0; i < postingCount && file.ok(); ++i) {
        const uint32_t icon = file.number();
        const auto relevance = static_cast<int32_t>(file.number());
        const uint32_t isNameToken = file.number();
        // A posting's icon must lie in the icon table read above, and its relevance must be -1 or
        // more.
        if (file.check(icon < iconCount && relevance >= -1 && isNameToken <= 1))
            index->postings_.push_back({icon, relevance, isNameToken == 1});
    }

    // A flag entry is two texts, each at least a four-byte length.
    const uint32_t flagCount = file.count(2 * sizeof(uint32_t));
    index->countryFlags_.reserve(flagCount);
    for (uint32_t i = 0; i < flagCount && file.ok(); ++i) {
        QString name = file.text();
        QString flag = file.text();
        file.check(index->countryFlags_.try_emplace(std::move(name), std::move(flag)).second);
    }
    std::array<uint32_t, libraries.size()> sizes{};
    for (uint32_t& size : sizes)
        size = file.number();
    // Trailing bytes fail the file just as missing ones do.
    if (!file.ok() || !file.atEnd())
        return nullptr;

    // Only now the catalogues: the rest of the key, their sizes, and each icon's entry, which must be the one
    // its key names.
    const IconCatalogues& given = catalogues();
    // Compared against the catalogues actually returned, which is the first time the callback's
    // result is seen.
    if (storedKey.last(cataloguesKeySize) != cataloguesKey(given))
        return nullptr;
    for (size_t i = 0; i < libraries.size(); ++i) {
        if (sizes[i] != uint32_t(catalogueOf(given, libraries[i]).size()))
            return nullptr;
    }
    for (size_t i = 0; i < index->icons_.size(); ++i) {
        KeywordIndex::IconEntry& entry = index->icons_[i];
        const QList<Icon>& catalogue = catalogueOf(given, entry.library);
        // Each stored position must be in range and name the entry whose key the icon holds,
        // otherwise the whole file is refused.
        if (positions[i] >= uint32_t(catalogue.size()) ||
            !isKeyOf(entry.key, catalogue[qsizetype(positions[i])], entry.library))
            return nullptr;
        entry.icon = catalogue[qsizetype(positions[i])];
    }
    // The index keeps its own copy of the catalogues.
    index->catalogues_ = given;
    return index;
}

QString KeywordIndexCache::filePath()
{
    // The cache file sits under the platform's generic cache location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/io.velmar.pigmo2/keyword-index");
}

std::shared_ptr<const KeywordIndex> KeywordIndexCache::read(const QString& path, QByteArrayView keywordFilesKey,
                                                            const CataloguesLater& catalogues)
{
    QFile file(path);
    // An unopenable or empty file counts as no cache.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return nullptr;
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return nullptr;
    // Another process replaces the file by renaming a new one over it: the mapped one never changes.
    std::shared_ptr<const KeywordIndex> index =
        decode(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()), keywordFilesKey, catalogues);
    // decode copies everything it keeps into its own strings and vectors, so unmapping once it has
    // returned leaves the index intact.
    file.unmap(const_cast<uchar*>(mapped));
    return index;
}

bool KeywordIndexCache::write(const QString& path, const KeywordIndex& index, QByteArrayView key)
{
    // Creates the cache directory first and gives up when that fails.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The index is encoded in memory first, then written through WholeFile::replace, whose result
    // becomes the return value.
    return bool(WholeFile::replace(path, encode(index, key)));
}

} // namespace pigmo
