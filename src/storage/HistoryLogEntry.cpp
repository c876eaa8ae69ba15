/*
 * Converts history entries to and from their JSON records, and parses and formats the history's
 * timestamps. Reading is strict: `timestampFromText` checks each fixed position and field range
 * before converting to UTC. `read` checks the members in the order folderPath, data, timestamp and
 * reports the first failure; with a null target it only validates.
 */
#include "storage/HistoryLogEntry.h"

#include <algorithm>

namespace pigmo {
namespace {

// The decimal number of `length` ASCII digits at `position`, or -1.
int digits(std::string_view text, size_t position, size_t length)
{
    // At most four digits are read, so the value cannot overflow.
    int value = 0;
    for (size_t i = position; i < position + length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Seconds east of UTC of a "Z" or "+hh:mm"/"-hh:mm" designator, or nothing.
std::optional<int> offsetSeconds(std::string_view designator)
{
    if (designator == "Z")
        return 0;
    // Only the six-byte "+hh:mm" or "-hh:mm" form is taken; "+0530" or "+05" fails here.
    if (designator.size() != 6 || (designator[0] != '+' && designator[0] != '-') || designator[3] != ':')
        return std::nullopt;
    const int hours = digits(designator, 1, 2), minutes = digits(designator, 4, 2);
    if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
        return std::nullopt;
    // Example: "+05:30" gives 5*3600 + 30*60 = 19800, and "-05:30" gives -19800.
    const int seconds = hours * 3600 + minutes * 60;
    return designator[0] == '-' ? -seconds : seconds;
}

QString invalidTimestampError(std::string_view text)
{
    return QStringLiteral("The data couldn't be read because \"%1\" is not an ISO 8601 date without fractional "
                          "seconds.")
        .arg(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace

QDateTime historyTimestampNow()
{
    // Going through whole seconds drops the milliseconds, so a stamp compares equal after it is
    // written and read back.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

namespace json {

QString timestampText(const QDateTime& timestamp)
{
    // Converted to UTC first, so the literal Z written after the time is true for any input zone.
    return timestamp.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> timestampFromText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return timestampFromText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::optional<QDateTime> timestampFromText(std::string_view text)
{
    // yyyy-MM-ddTHH:mm:ss followed by the zone designator; any byte beyond ASCII fails a check below
    constexpr size_t dateTimeLength = 19;
    // At least one byte past the 19 of date and time must be there for a zone designator; this
    // also keeps every index below in range.
    if (text.size() <= dateTimeLength || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const int fields[] = {digits(text, 0, 4),  digits(text, 5, 2),  digits(text, 8, 2),
                          digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)};
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    const auto offset = offsetSeconds(text.substr(dateTimeLength));
    if (std::ranges::any_of(fields, [](int field) { return field < 0; }) || !date.isValid() || !time.isValid() ||
        !offset)
        return std::nullopt;
    // Only a time whose UTC form has a four-digit year can be written back as it was read.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-*offset);
    if (const int year = utc.date().year(); year < 1 || year > 9999)
        return std::nullopt;
    return utc;
}

void writeMembers(Writer& writer, const HistoryLogEntry& entry)
{
    writer.key("folderPath");
    writer.text(entry.folderPath);
    writer.key("data");
    write(writer, entry.data);
    writer.key("timestamp");
    writer.text(timestampText(entry.timestamp));
}

namespace {

void write(Writer& writer, const HistoryLogEntry& entry)
{
    writer.beginObject();
    writeMembers(writer, entry);
    writer.endObject();
}

// An entry's "timestamp" member.
Result<QDateTime> timestampMember(const Object& entry)
{
    using R = Result<QDateTime>;
    const auto text = requiredString(entry, "timestamp");
    if (!text)
        return R::failure(text.error());
    const auto parsed = timestampFromText(*text);
    if (!parsed)
        return R::failure(invalidTimestampError(*text));
    return *parsed;
}

} // namespace

Result<void> read(const Element& json, HistoryLogEntry* into)
{
    using R = Result<void>;
    const auto object = objectOf(json, "a history entry is not an object");
    if (!object)
        return R::failure(object.error());
    const auto path = requiredString(*object, "folderPath");
    if (!path)
        return R::failure(path.error());
    const auto data = member(*object, "data");
    if (!data)
        return R::failure(missingMemberError("data"));
    ColorizationData style;
    // With no target, the style is validated but not built.
    if (auto valid = read(*data, into ? &style : nullptr); !valid)
        return valid;
    auto timestamp = timestampMember(*object);
    if (!timestamp)
        return R::failure(timestamp.error());
    // The target is assigned only after every member has passed, so a failed read leaves it
    // unchanged.
    if (into)
        *into = HistoryLogEntry{QString::fromUtf8(path->data(), static_cast<qsizetype>(path->size())), std::move(style),
                                std::move(timestamp).value()};
    return R::success();
}

Result<QByteArray> encode(const HistoryLogEntry& entry)
{
    Writer writer;
    write(writer, entry);
    return writer.result();
}

} // namespace json
} // namespace pigmo
