#include "smart/KeywordFiles.h"

#include "model/StyleJson.h"

#include <QFile>
#include <QHashFunctions>

#include <simdjson.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace pigmo {
namespace {

namespace dom = simdjson::dom;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A relevance: a signed or unsigned integer, or a floating-point number without a fraction (JSON readers
// commonly take 2.0 for 2), clamped to an int.
std::optional<int> integerLeaf(const dom::element& value)
{
    int64_t integer = 0;
    switch (value.type()) {
    case dom::element_type::INT64:
        integer = int64_t(value);
        break;
    case dom::element_type::UINT64: {
        const uint64_t unsignedValue = uint64_t(value);
        integer = unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                      ? std::numeric_limits<int64_t>::max()
                      : static_cast<int64_t>(unsignedValue);
        break;
    }
    case dom::element_type::DOUBLE: {
        const double number = double(value);
        if (!std::isfinite(number) || std::trunc(number) != number)
            return std::nullopt;
        integer = number >= 9.0e18    ? std::numeric_limits<int64_t>::max()
                  : number <= -9.0e18 ? std::numeric_limits<int64_t>::min()
                                      : static_cast<int64_t>(number);
        break;
    }
    default:
        return std::nullopt;
    }
    return static_cast<int>(
        std::clamp<int64_t>(integer, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An entry's object of keywords, each keyword taken as `keyOf` gives it.
template <class Entry, class KeyOf>
bool readKeywords(const dom::element& value, Entry& entry, KeyOf&& keyOf)
{
    dom::object keywords;
    if (value.get(keywords))
        return false;
    entry.keywords.reserve(keywords.size());
    for (const dom::key_value_pair field : keywords) {
        const std::optional<int> relevance = integerLeaf(field.value);
        if (!relevance)
            return false;
        entry.keywords.emplace_back(keyOf(field.key), *relevance);
    }
    return true;
}

bool readEntry(const dom::element& value, KeywordFile::Entry& entry)
{
    return readKeywords(value, entry, fromUtf8);
}

bool readEntry(const dom::element& value, std::pair<QString, QStringList>& flag)
{
    dom::array names;
    if (value.get(names))
        return false;
    flag.second.reserve(static_cast<qsizetype>(names.size()));
    for (const dom::element name : names) {
        std::string_view text;
        if (name.get(text))
            return false;
        flag.second.append(fromUtf8(text));
    }
    return true;
}

// Walks a parsed document of exactly the file's shape into `entries`, reading each entry's value with
// `readValue`; false at the first deviation.
template <class Entries, class ReadValue>
bool readEntries(const dom::element& root, Entries& entries, ReadValue&& readValue)
{
    dom::object outer;
    if (root.get(outer))
        return false;
    entries.reserve(outer.size());
    for (const dom::key_value_pair field : outer) {
        auto& entry = entries.emplace_back();
        entry = {fromUtf8(field.key), {}};
        if (!readValue(field.value, entry))
            return false;
    }
    return true;
}

std::vector<KeywordFile::Entry>& entriesOf(KeywordFile& file)
{
    return file.entries;
}

std::vector<std::pair<QString, QStringList>>& entriesOf(CountryFlagsFile& file)
{
    return file.flags;
}

// Parses `json` into `root`. simdjson reads the file where it lies; a text it refuses although it is JSON is
// read in its `json::readableForm`, kept in `readable` while `root` is used.
bool parseDocument(dom::parser& parser, const QByteArray& json, dom::element& root, std::optional<QByteArray>& readable)
{
    if (!parser.parse(json.constData(), static_cast<size_t>(json.size()), true).get(root))
        return true;
    readable = json::readableForm(json);
    return readable && !parser.parse(readable->constData(), static_cast<size_t>(readable->size()), true).get(root);
}

template <class File>
std::optional<File> parseWith(const QByteArray& json)
{
    dom::parser parser;
    dom::element root;
    std::optional<QByteArray> readable;
    if (!parseDocument(parser, json, root, readable))
        return std::nullopt;
    File file;
    const auto readValue = [](const dom::element& value, auto& entry) { return readEntry(value, entry); };
    if (!readEntries(root, entriesOf(file), readValue))
        return std::nullopt;
    return file;
}

// Gives each distinct keyword (UTF-8 text in the parser's buffer) its number, converting it to a QString the
// first time it is seen.
class KeywordNumbers {
public:
    // `expected`: about how many distinct keywords to make room for.
    KeywordNumbers(std::vector<QString>& words, size_t expected)
        : words_(words)
    {
        numbers_.reserve(expected);
    }

    uint32_t operator()(std::string_view keyword)
    {
        const auto [it, added] = numbers_.try_emplace(keyword, static_cast<uint32_t>(words_.size()));
        if (added)
            words_.push_back(fromUtf8(keyword));
        return it->second;
    }

private:
    std::vector<QString>& words_;
    std::unordered_map<std::string_view, uint32_t> numbers_;
};

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<NumberedKeywordFile> parseNumberedKeywordFile(const QByteArray& json)
{
    dom::parser parser;
    dom::element root;
    std::optional<QByteArray> readable;
    if (!parseDocument(parser, json, root, readable))
        return std::nullopt;
    NumberedKeywordFile file;
    // Views into the parser's buffer, alive meanwhile. The bundle's files hold a distinct keyword for every
    // 17 to 84 bytes.
    KeywordNumbers number(file.words, static_cast<size_t>(json.size()) / 32);
    const auto readValue = [&number](const dom::element& value, NumberedKeywordFile::Entry& entry) {
        return readKeywords(value, entry, number);
    };
    if (!readEntries(root, file.entries, readValue))
        return std::nullopt;
    return file;
}

std::optional<NumberedKeywordFile> readNumberedKeywordFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readAll(path);
    return bytes ? parseNumberedKeywordFile(*bytes) : std::nullopt;
}

std::optional<KeywordFile> parseKeywordFile(const QByteArray& json)
{
    return parseWith<KeywordFile>(json);
}

std::optional<CountryFlagsFile> parseCountryFlagsFile(const QByteArray& json)
{
    return parseWith<CountryFlagsFile>(json);
}

std::optional<KeywordFile> readKeywordFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readAll(path);
    return bytes ? parseKeywordFile(*bytes) : std::nullopt;
}

std::optional<CountryFlagsFile> readCountryFlagsFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readAll(path);
    return bytes ? parseCountryFlagsFile(*bytes) : std::nullopt;
}

} // namespace pigmo
