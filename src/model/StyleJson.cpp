/*
 * Writes and reads the JSON of colorization records on top of simdjson's DOM. Writing goes through
 * `Writer`, a string builder that tracks commas, keys and whether any number was non-finite, and
 * the `write` overloads lay out HSL, icon, icon style and record in a fixed member order. Reading
 * parses with the calling thread's parser, and the `Element` and `Object` handles point into its
 * document, so they last only until that thread parses again. The reading functions take a null
 * target to only check, so one path both validates and decodes. `parse` retries texts that
 * simdjson refuses but JSON allows.
 */
#include "model/StyleJson.h"

#include <simdjson.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

namespace pigmo::json {

namespace dom = simdjson::dom;

// Our values hold the parser's handles in place.
struct Access {
    // A parser handle is kept as raw bytes inside our type and turned back by bit_cast. The
    // static_assert keeps both types the same size, the alignment sufficient and the copy a plain
    // byte copy.
    template <class Theirs, class Ours>
    static Theirs theirs(const Ours& ours)
    {
        static_assert(sizeof(Theirs) == sizeof(ours.place_) && alignof(Theirs) <= alignof(Ours) &&
                      std::is_trivially_copyable_v<Theirs>);
        return std::bit_cast<Theirs>(ours.place_);
    }
    template <class Ours, class Theirs>
    static Ours ours(const Theirs& theirs)
    {
        Ours made;
        made.place_ = std::bit_cast<decltype(made.place_)>(theirs);
        return made;
    }
};

namespace {

// Buffers made by withParsePadding reserve this many bytes past the text for simdjson to read
// over, so the two numbers must agree.
static_assert(parsePadding == simdjson::SIMDJSON_PADDING);

dom::element domOf(const Element& element)
{
    return Access::theirs<dom::element>(element);
}

dom::object domOf(const Object& object)
{
    return Access::theirs<dom::object>(object);
}

// The parser of the calling thread; its buffers are reused from one document to the next.
// Refuses texts nested deeper than `maxNestingDepth` (simdjson counts the levels while it parses).
dom::parser& threadParser()
{
    // Made once per thread on first use. A failed allocation ends the program, since no JSON could
    // be read without it.
    thread_local dom::parser parser = [] {
        dom::parser made;
        if (made.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, maxNestingDepth))
            qFatal("Out of memory for the JSON parser");
        return made;
    }();
    return parser;
}

// The shortest digits that read back as `value` (std::to_chars), laid out as every file written so far holds
// numbers: plain from 1e-5 to below 1e15 with "1.0" for a whole number, else one digit before the point and an
// exponent of at least two digits ("1.5e+20").
void appendShortest(std::string& out, double value)
{
    // The sign is taken from the sign bit, so -0.0 is written "-0.0"; the rest works on the
    // magnitude.
    if (std::signbit(value)) {
        out += '-';
        value = -value;
    }
    if (value == 0) {
        out += "0.0";
        return;
    }
    std::array<char, 32> buffer;
    // Scientific form gives the shortest round-trip digits with one digit before the point: 1234.5
    // becomes "1.2345e+03", giving digits "12345" and exponent 3.
    const char* end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific).ptr;
    const std::string_view text(buffer.data(), size_t(end - buffer.data())); // d[.ddd]e±XX
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    // from_chars takes a leading '-' but not a '+', so only the '+' is skipped.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
    const auto count = int(digits.size());
    // For 1234.5, point = 3 + 1 = 4.
    const int point = exponent + 1; // the decimal point stands after this many digits
    // The point is at or past the last digit: 1e3 has digits "1" and point 4, which gives "1" +
    // "000" + ".0" = "1000.0".
    if (count <= point && point <= 15) {
        out += digits;
        out.append(size_t(point - count), '0');
        out += ".0";
    } else if (0 < point && point <= 15) {
        out.append(digits, 0, size_t(point));
        out += '.';
        out.append(digits, size_t(point));
    } else if (-4 < point && point <= 0) {
        out += "0.";
        out.append(size_t(-point), '0');
        out += digits;
    } else {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        std::array<char, 16> written{}; // room for any int: "e-2147483648"
        std::snprintf(written.data(), written.size(), "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += written.data();
    }
}

// Calls `visit(i, text[i])` for every byte of `text` from `from` on that stands outside its strings (a
// string's quotes and escapes are inside); `visit` answers the place it has read up to (`i` itself for one
// byte), or npos to stop. One pass without recursion over any text, well-formed or not.
template <class Visit>
void forEachOutsideStrings(std::string_view text, size_t from, Visit visit)
{
    bool inString = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the byte after it, so an escaped quote never ends the string. A
            // text cut off inside a string simply ends the loop.
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (i = visit(i, c); i == std::string_view::npos) {
            return;
        }
    }
}

// Whether the integer `digits` (no sign, no leading zero) is beyond what 64 bits hold with that sign.
bool beyond64Bits(std::string_view digits, bool negative)
{
    // Digit strings of equal length compare as text the way they compare as numbers, so nothing is
    // converted and nothing can overflow. "18446744073709551616" is beyond; a negative may go down
    // to 9223372036854775808, the size of the lowest int64.
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
}

QString notInTheCorrectFormat(const char* detail)
{
    return QStringLiteral("The data couldn't be read because it isn't in the correct format. (%1)")
        .arg(QString::fromUtf8(detail));
}

// How a string of these records writes a byte: its escape sequence (in `buffer`), or nothing when the byte
// stands as it is. Control characters, quotes and backslashes as JSON requires, plus forward slashes.
std::string_view escaped(char c, std::array<char, 6>& buffer)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '/':
        return "\\/";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        if (static_cast<unsigned char>(c) >= 0x20)
            return {};
        buffer = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
        return {buffer.data(), buffer.size()};
    }
}

} // namespace

// Writing.

Writer::Writer()
{
    out_.reserve(256);
}

void Writer::beforeValue()
{
    // A value right after its key takes no comma. Clearing the flag gives the next member's key
    // its comma.
    if (std::exchange(afterKey_, false))
        return;
    // `first_` is true just after an opening bracket; every later value is preceded by a comma, as
    // in [1,2].
    if (!first_)
        out_ += ',';
    first_ = false;
}

void Writer::open(char bracket)
{
    beforeValue();
    out_ += bracket;
    first_ = true;
}

void Writer::close(char bracket)
{
    // No comma before a closing bracket. `first_` is set false so that a following sibling value
    // gets one.
    out_ += bracket;
    first_ = false;
}

void Writer::key(std::string_view name)
{
    beforeValue();
    // The key is written without escaping; the callers here pass fixed member names.
    out_.append(1, '"').append(name).append("\":");
    afterKey_ = true;
}

void Writer::number(double value)
{
    beforeValue();
    // NaN or infinity is written as null so the text stays JSON, but `finite_` then makes result()
    // fail.
    if (!std::isfinite(value)) {
        finite_ = false;
        out_ += "null";
        return;
    }
    appendShortest(out_, value);
}

void Writer::number(quint64 value)
{
    beforeValue();
    out_ += std::to_string(value);
}

void Writer::text(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    text(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void Writer::text(std::string_view utf8)
{
    beforeValue();
    out_ += '"';
    const char* run = utf8.data();
    // Runs of bytes that need no escape are copied in one append, and each escape first copies the
    // run before it: a/b is written "a\/b".
    for (const char* it = run; it != utf8.data() + utf8.size(); ++it) {
        std::array<char, 6> buffer;
        const std::string_view escape = escaped(*it, buffer);
        if (escape.empty())
            continue;
        out_.append(run, it - run);
        run = it + 1;
        out_.append(escape);
    }
    out_.append(run, utf8.data() + utf8.size() - run);
    out_ += '"';
}

Result<QByteArray> Writer::result() const
{
    // One non-finite number anywhere fails the whole text.
    if (!finite_)
        return Result<QByteArray>::failure(QStringLiteral("Unable to encode a non-finite number in JSON."));
    return QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
}

namespace {

void write(Writer& writer, const HSL& hsl)
{
    writer.beginObject();
    writer.key("hue");
    writer.number(hsl.hue);
    writer.key("saturation");
    writer.number(hsl.saturation);
    writer.key("lightness");
    writer.number(hsl.lightness);
    writer.endObject();
}

void write(Writer& writer, const Icon& icon)
{
    writer.beginObject();
    if (icon.url) {
        writer.key("url");
        const QByteArray encoded = icon.url->toEncoded();
        writer.text(std::string_view(encoded.constData(), static_cast<size_t>(encoded.size())));
    }
    if (icon.systemName) {
        writer.key("systemName");
        writer.text(*icon.systemName);
    }
    if (icon.emoji) {
        writer.key("emoji");
        writer.text(*icon.emoji);
    }
    writer.key("name");
    writer.text(icon.name);
    if (icon.imageData) {
        writer.key("imageData");
        const QByteArray base64 = icon.imageData->toBase64();
        writer.text(std::string_view(base64.constData(), static_cast<size_t>(base64.size())));
    }
    writer.endObject();
}

void write(Writer& writer, const IconStyle& style)
{
    writer.beginObject();
    writer.key("type");
    writer.text(IconStyle::rawValue(style.type()));
    if (style.isColor()) {
        writer.key("color");
        write(writer, style.colorValue());
    }
    writer.endObject();
}

} // namespace

void write(Writer& writer, const ColorizationData& data)
{
    writer.beginObject();
    writer.key("color");
    write(writer, data.color);
    writer.key("intensity");
    writer.number(data.intensity);
    if (data.icon) {
        writer.key("icon");
        write(writer, *data.icon);
    }
    if (data.iconSize) {
        writer.key("iconSize");
        writer.number(*data.iconSize);
    }
    writer.key("iconStyle");
    write(writer, data.iconStyle);
    writer.endObject();
}

Result<QByteArray> encode(const ColorizationData& data)
{
    Writer writer;
    write(writer, data);
    return writer.result();
}

QByteArray quoted(const QString& text)
{
    Writer writer;
    writer.text(text);
    // A lone string holds no number, so result() cannot fail here.
    return *writer.result();
}

bool isQuoted(QByteArrayView quotedText, std::string_view utf8)
{
    // Escapes `utf8` byte by byte exactly as Writer::text does and matches that against the inside
    // of the quotes, without building the text. A text that spells the same string differently,
    // for example with an unescaped '/', does not match.
    if (quotedText.size() < 2 || quotedText.front() != '"' || quotedText.back() != '"')
        return false;
    QByteArrayView rest = quotedText.sliced(1, quotedText.size() - 2);
    for (const char c : utf8) {
        std::array<char, 6> buffer;
        std::string_view escape = escaped(c, buffer);
        if (escape.empty())
            escape = std::string_view(&c, 1);
        if (!rest.startsWith(QByteArrayView(escape.data(), qsizetype(escape.size()))))
            return false;
        rest = rest.sliced(qsizetype(escape.size()));
    }
    // The whole inside must be used up, so a quoted text longer than `utf8`'s spelling does not
    // match.
    return rest.isEmpty();
}

// Reading.

bool Element::isNull() const
{
    return domOf(*this).is_null();
}

std::optional<std::string_view> Element::string() const
{
    std::string_view text;
    if (domOf(*this).get_string().get(text))
        return std::nullopt;
    return text;
}

std::optional<quint64> Element::unsignedInteger() const
{
    uint64_t value = 0;
    if (domOf(*this).get_uint64().get(value))
        return std::nullopt;
    return quint64(value);
}

std::optional<double> Element::number() const
{
    const dom::element value = domOf(*this);
    switch (value.type()) {
    case dom::element_type::INT64:
        // Both integer kinds and doubles count as numbers. An integer above 2^53 may lose low
        // digits in the conversion.
        return static_cast<double>(int64_t(value));
    case dom::element_type::UINT64:
        return static_cast<double>(uint64_t(value));
    case dom::element_type::DOUBLE:
        return double(value);
    default:
        return std::nullopt;
    }
}

std::optional<Object> Element::object() const
{
    dom::object object;
    if (domOf(*this).get_object().get(object))
        return std::nullopt;
    return Access::ours<Object>(object);
}

std::optional<std::vector<Element>> Element::array() const
{
    dom::array array;
    if (domOf(*this).get_array().get(array))
        return std::nullopt;
    std::vector<Element> elements;
    // The elements point into the thread parser's document, so the vector is good only until the
    // next parse on this thread.
    elements.reserve(array.size());
    for (const dom::element element : array)
        elements.push_back(Access::ours<Element>(element));
    return elements;
}

std::vector<Object::Member> Object::members() const
{
    const dom::object object = domOf(*this);
    std::vector<Member> members;
    members.reserve(object.size());
    for (const dom::key_value_pair field : object)
        members.push_back({field.key, Access::ours<Element>(field.value)});
    return members;
}

size_t Object::size() const
{
    return domOf(*this).size();
}

QString missingMemberError(const char* member)
{
    return QStringLiteral("The data couldn't be read because the member \"%1\" is missing.").arg(QLatin1String(member));
}

QString wrongTypeError(const char* member, const char* expected)
{
    return QStringLiteral("The data couldn't be read because the member \"%1\" is not a %2.")
        .arg(QLatin1String(member), QLatin1String(expected));
}

Result<Object> objectOf(const Element& json, const char* what)
{
    std::optional<Object> object = json.object();
    if (!object)
        return Result<Object>::failure(
            QStringLiteral("The data couldn't be read because %1.").arg(QLatin1String(what)));
    return *object;
}

std::optional<Element> member(const Object& object, std::string_view name)
{
    const dom::object fields = domOf(object);
    std::optional<dom::element> found;
    // Every member is scanned, so when a key appears twice the last one wins. A member whose value
    // is null then counts as missing.
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        if (field.key_equals(name))
            found = field.value();
    }
    if (!found || found->is_null())
        return std::nullopt;
    return Access::ours<Element>(*found);
}

Result<std::optional<std::string_view>> stringMember(const Object& object, const char* name)
{
    const auto value = member(object, name);
    // Missing or null is no error here; only a value of another type is.
    if (!value)
        return std::optional<std::string_view>();
    const std::optional<std::string_view> text = value->string();
    if (!text)
        return Result<std::optional<std::string_view>>::failure(wrongTypeError(name, "string"));
    return text;
}

namespace {

QString textOf(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

Result<std::string_view> requiredString(const Object& object, const char* name)
{
    const auto text = stringMember(object, name);
    if (!text)
        return Result<std::string_view>::failure(text.error());
    // The outer result says whether the type was right; the inner optional says whether the member
    // was there.
    if (!*text)
        return Result<std::string_view>::failure(missingMemberError(name));
    return **text;
}

Result<QString> requiredText(const Object& object, const char* name)
{
    const auto text = requiredString(object, name);
    if (!text)
        return Result<QString>::failure(text.error());
    return textOf(*text);
}

Result<std::optional<QString>> optionalText(const Object& object, const char* name)
{
    const auto text = stringMember(object, name);
    if (!text)
        return Result<std::optional<QString>>::failure(text.error());
    if (!*text)
        return std::optional<QString>();
    return std::optional(textOf(**text));
}

namespace {

Result<double> numberMember(const Object& object, const char* name)
{
    const auto value = member(object, name);
    if (!value)
        return Result<double>::failure(missingMemberError(name));
    const auto number = value->number();
    if (!number)
        return Result<double>::failure(wrongTypeError(name, "number"));
    return *number;
}

// A history names the same few hundred glyph files thousands of times, and parsing a URL costs more than
// looking it up: each thread keeps the valid URLs it parsed last, as texts (for a check) and as URLs.
std::optional<QUrl> validUrl(const QString& text)
{
    thread_local QHash<QString, QUrl> known;
    if (const auto found = known.constFind(text); found != known.cend())
        return *found;
    // Kept in the form it is written in: Qt reads some texts ('#' inside a fragment) that it writes otherwise,
    // and the style read back must equal the one written.
    const QUrl read(text, QUrl::StrictMode);
    const QUrl parsed = QUrl::fromEncoded(read.toEncoded(), QUrl::StrictMode);
    if (read.isEmpty() || !read.isValid() || !parsed.isValid())
        return std::nullopt;
    // Emptied whole at 1024 entries, which bounds the memory each thread uses without tracking
    // age.
    if (known.size() >= 1024)
        known.clear();
    known.insert(text, parsed);
    return parsed;
}

bool isValidUrlText(std::string_view text)
{
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view view) const { return std::hash<std::string_view>{}(view); }
    };
    // The transparent hash and equal_to<> look a string_view up without making a std::string. Only
    // texts found valid are kept.
    thread_local std::unordered_set<std::string, Hash, std::equal_to<>> known;
    if (known.find(text) != known.end())
        return true;
    if (!validUrl(textOf(text)))
        return false;
    if (known.size() >= 1024)
        known.clear();
    known.emplace(text);
    return true;
}

bool isStrictBase64(const QByteArray& text)
{
    // Any length that is not a multiple of 4 fails, as does any byte outside letters, digits, '+',
    // '/' and '='; a text of 6 characters is refused before any decode.
    if (text.size() % 4 != 0)
        return false;
    for (const char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
            return false;
    }
    return true;
}

// The bytes of an "imageData" text, or nothing when it is no strict Base64.
std::optional<QByteArray> imageBytes(std::string_view text)
{
    // toLatin1 turns a character above U+00FF into '?', which the strict check refuses.
    const QByteArray base64 = textOf(text).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!isStrictBase64(base64) || !decoded)
        return std::nullopt;
    return *decoded;
}

Result<void> readHsl(const Element& json, HSL* into)
{
    using R = Result<void>;
    const auto object = objectOf(json, "a colour is not an object");
    if (!object)
        return R::failure(object.error());
    HSL hsl;
    // Read in this order; the first member that is missing or is not a number stops the read with
    // its error.
    for (auto [name, field] : {std::pair{"hue", &hsl.hue}, std::pair{"saturation", &hsl.saturation},
                               std::pair{"lightness", &hsl.lightness}}) {
        auto number = numberMember(*object, name);
        if (!number)
            return R::failure(number.error());
        *field = *number;
    }
    if (into)
        *into = hsl;
    return R::success();
}

Result<void> readIcon(const Element& json, Icon* into)
{
    using R = Result<void>;
    const auto object = objectOf(json, "an icon is not an object");
    if (!object)
        return R::failure(object.error());
    const auto name = requiredString(*object, "name");
    if (!name)
        return R::failure(name.error());
    const auto url = stringMember(*object, "url");
    const auto systemName = stringMember(*object, "systemName");
    const auto emoji = stringMember(*object, "emoji");
    const auto imageData = stringMember(*object, "imageData");
    // All four optional members are read first, and the first one of them with a wrong type stops
    // the read.
    for (const auto* text : {&url, &systemName, &emoji, &imageData}) {
        if (!*text)
            return R::failure(text->error());
    }
    // A check looks the URL's text up; a decode keeps the URL.
    std::optional<QUrl> parsedUrl;
    if (*url) {
        // Checking only looks the text up among the thread's valid texts and keeps no URL.
        // Decoding needs the parsed URL itself.
        const bool valid = into ? (parsedUrl = validUrl(textOf(**url))).has_value() : isValidUrlText(**url);
        if (!valid)
            return R::failure(QStringLiteral("The data couldn't be read because \"url\" is no valid URL."));
    }
    std::optional<QByteArray> image;
    // `image` is assigned inside the condition, so after a successful decode it holds the bytes.
    if (*imageData && !(image = imageBytes(**imageData)))
        return R::failure(QStringLiteral("The data couldn't be read because \"imageData\" is no valid Base64."));
    if (!into)
        return R::success();
    const auto kept = [](const std::optional<std::string_view>& text) -> std::optional<QString> {
        return text ? std::optional(textOf(*text)) : std::nullopt;
    };
    *into = Icon{std::move(parsedUrl), kept(*systemName), kept(*emoji), textOf(*name), std::move(image)};
    return R::success();
}

Result<void> readIconStyle(const Element& json, IconStyle* into)
{
    using R = Result<void>;
    const auto object = objectOf(json, "an icon style is not an object");
    if (!object)
        return R::failure(object.error());
    const auto raw = requiredString(*object, "type");
    if (!raw)
        return R::failure(raw.error());
    const QUtf8StringView name(*raw);
    const auto type = IconStyle::styleType(name);
    if (!type)
        return R::failure(
            QStringLiteral("The data couldn't be read because \"%1\" is no icon style type.").arg(name.toString()));
    HSL color;
    // Only the colour style needs a "color" member. For the other styles such a member is neither
    // read nor checked.
    if (*type == IconStyle::StyleType::color) {
        const auto value = member(*object, "color");
        if (!value)
            return R::failure(missingMemberError("color"));
        // The colour goes into a local even when only checking, so a bad colour fails in both
        // modes.
        if (auto valid = readHsl(*value, &color); !valid)
            return valid;
    }
    if (!into)
        return R::success();
    switch (*type) {
    case IconStyle::StyleType::vibrant:
        *into = IconStyle::vibrant();
        break;
    case IconStyle::StyleType::original:
        *into = IconStyle::original();
        break;
    case IconStyle::StyleType::inverted:
        *into = IconStyle::inverted();
        break;
    case IconStyle::StyleType::color:
        *into = IconStyle::color(color);
        break;
    }
    return R::success();
}

} // namespace

Result<void> read(const Element& json, ColorizationData* into)
{
    using R = Result<void>;
    const auto object = objectOf(json, "it isn't in the correct format");
    if (!object)
        return R::failure(object.error());
    ColorizationData data;
    const auto color = member(*object, "color");
    if (!color)
        return R::failure(missingMemberError("color"));
    // `data` is a local, so colour, intensity, size and style are decoded into it even when only
    // checking. Only the icon, with its URL and image work, is skipped then.
    if (auto valid = readHsl(*color, &data.color); !valid)
        return valid;

    auto intensity = numberMember(*object, "intensity");
    if (!intensity)
        return R::failure(intensity.error());
    data.intensity = *intensity;

    if (const auto icon = member(*object, "icon")) {
        Icon decoded;
        if (auto valid = readIcon(*icon, into ? &decoded : nullptr); !valid)
            return valid;
        if (into)
            data.icon = std::move(decoded);
    }
    // Optional, but when it is present and not null it must be a number.
    if (const auto size = member(*object, "iconSize")) {
        const auto number = size->number();
        if (!number)
            return R::failure(wrongTypeError("iconSize", "number"));
        data.iconSize = *number;
    }

    const auto style = member(*object, "iconStyle");
    if (!style)
        return R::failure(missingMemberError("iconStyle"));
    if (auto valid = readIconStyle(*style, &data.iconStyle); !valid)
        return valid;
    if (into)
        *into = std::move(data);
    return R::success();
}

bool nestsTooDeep(const QByteArray& bytes)
{
    int depth = 0;
    bool tooDeep = false;
    // Counts brackets outside strings in one pass and stops at the first level past
    // maxNestingDepth. Closing brackets are not matched to openings.
    forEachOutsideStrings(std::string_view(bytes.constData(), size_t(bytes.size())), 0, [&](size_t i, char c) {
        if (c == '[' || c == '{')
            tooDeep = ++depth > static_cast<int>(maxNestingDepth);
        else if (c == ']' || c == '}')
            --depth;
        return tooDeep ? std::string_view::npos : i;
    });
    return tooDeep;
}

// An array made by withParsePadding has at least parsePadding bytes free past its end, which lets
// simdjson read over the end without a copy. A null array has no buffer.
bool hasParsePadding(const QByteArray& bytes)
{
    // Qt 6.4 has no const access to the buffer's layout; looking at it changes nothing.
    return !bytes.isNull() && const_cast<QByteArray&>(bytes).data_ptr().freeSpaceAtEnd() >= parsePadding;
}

QByteArray withParsePadding(qsizetype size)
{
    QByteArray bytes;
    // The caller must fill the array without making it reallocate; otherwise hasParsePadding finds
    // less room and parse copies the text.
    bytes.reserve(size + parsePadding);
    return bytes;
}

Result<Element> parse(const QByteArray& bytes)
{
    dom::parser& parser = threadParser();
    dom::element root;
    const auto size = static_cast<size_t>(bytes.size());
    // The third argument makes simdjson copy the text into its own padded buffer, which is needed
    // only when the array lacks room past its end.
    const auto error = parser.parse(bytes.constData(), size, !hasParsePadding(bytes)).get(root);
    if (!error)
        return Access::ours<Element>(root);
    // Too deep a text is refused before anything else builds a tree of it.
    if (error == simdjson::DEPTH_ERROR || nestsTooDeep(bytes))
        return Result<Element>::failure(notInTheCorrectFormat(simdjson::error_message(simdjson::DEPTH_ERROR)));
    // simdjson refuses a few texts the format allows: integers beyond 64 bits, a leading byte order mark.
    const std::optional<QByteArray> readable = readableForm(bytes);
    // The rewritten copy is parsed with simdjson's own padding. When nothing needed rewriting, or
    // the copy fails too, the first error is reported.
    if (!readable || parser.parse(readable->constData(), size_t(readable->size())).get(root))
        return Result<Element>::failure(notInTheCorrectFormat(simdjson::error_message(error)));
    return Access::ours<Element>(root);
}

std::optional<QByteArray> readableForm(const QByteArray& bytes)
{
    static constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    // A leading UTF-8 byte order mark is dropped by starting the copy after it.
    const size_t start = text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
    QByteArray readable;
    size_t copied = start;
    forEachOutsideStrings(text, start, [&](size_t i, char c) {
        if (c != '-' && !std::isdigit(static_cast<unsigned char>(c)))
            return i;
        // A number: its integer digits, then whether a fraction or an exponent follows.
        const size_t digitsFrom = i + (c == '-' ? 1 : 0);
        size_t next = digitsFrom;
        while (next < text.size() && std::isdigit(static_cast<unsigned char>(text[next])))
            ++next;
        // Only integers are rewritten: a number followed by '.', 'e' or 'E' is already a double to
        // simdjson.
        const bool whole = next == text.size() || (text[next] != '.' && text[next] != 'e' && text[next] != 'E');
        // ".0" after the digits makes simdjson read the integer as a double: 18446744073709551616
        // becomes 18446744073709551616.0.
        if (whole && beyond64Bits(text.substr(digitsFrom, next - digitsFrom), c == '-')) {
            readable.append(text.data() + copied, qsizetype(next - copied));
            readable.append(".0");
            copied = next;
        }
        // Answers the place of the number's last digit, or `i` itself for a lone '-', so the scan
        // resumes after the number and always moves forward.
        return std::max(next, i + 1) - 1;
    });
    // No mark and no number rewritten: nullopt tells parse that the first error stands.
    if (start == 0 && copied == 0)
        return std::nullopt;
    readable.append(text.data() + copied, qsizetype(text.size() - copied));
    return readable;
}

QByteArray encodeTexts(const QList<QString>& texts)
{
    Writer writer;
    writer.beginArray();
    for (const QString& text : texts)
        writer.text(text);
    writer.endArray();
    // A list of strings holds no number, so value() cannot fail.
    return writer.result().value();
}

std::optional<QList<QString>> decodeTexts(const QByteArray& bytes)
{
    const auto json = parse(bytes);
    const std::optional<std::vector<Element>> elements = json ? json->array() : std::nullopt;
    if (!elements)
        return std::nullopt;
    QList<QString> texts;
    for (const Element& element : *elements) {
        const std::optional<std::string_view> text = element.string();
        if (!text)
            return std::nullopt;
        // Converted at once, since the views point into the thread's parser document, which the
        // next parse replaces.
        texts.append(textOf(*text));
    }
    return texts;
}

Result<ColorizationData> decode(const QByteArray& bytes)
{
    auto json = parse(bytes);
    if (!json)
        return Result<ColorizationData>::failure(json.error());
    ColorizationData data;
    if (auto valid = read(*json, &data); !valid)
        return Result<ColorizationData>::failure(valid.error());
    return data;
}

} // namespace pigmo::json
