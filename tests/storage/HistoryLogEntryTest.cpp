/*
 * Tests the JSON form of one history log entry. The local decoded helper parses text and then
 * reads it into an entry, and each test runs hand-written texts through it. Encoding writes
 * folderPath, data and timestamp in that order, with the time as a whole-second UTC text. Decoding
 * takes only internet date-times whose UTC year can be written back, needs all three members and
 * skips unknown ones. Times from historyTimestampNow must survive the trip through text unchanged.
 */
#include "storage/HistoryLogEntry.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace pigmo;

namespace {

// A parse failure and a read failure both come back as the entry's error; on success a
// default-built entry holds what json::read filled in.
Result<HistoryLogEntry> decoded(const QByteArray& text)
{
    const auto json = json::parse(text);
    if (!json)
        return Result<HistoryLogEntry>::failure(json.error());
    HistoryLogEntry entry;
    if (const auto read = json::read(*json, &entry); !read)
        return Result<HistoryLogEntry>::failure(read.error());
    return entry;
}

QByteArray entryWith(const char* timestamp)
{
    // The folder and style are fixed and only the timestamp varies, so a failed decode can be laid
    // on the time alone.
    return QByteArray(R"({"folderPath":"\/a","data":{"color":{"hue":1,"saturation":2,"lightness":3},)"
                      R"("intensity":1,"iconStyle":{"type":"vibrant"}},"timestamp":")") +
           timestamp + "\"}";
}

} // namespace

TEST(HistoryLogEntryTest, WritesMembersInOrderWithAWholeSecondUtcTimestamp)
{
    // Worked: 10:30 at an offset of 3600 seconds (+01:00) is 09:30 UTC, which is what the expected
    // text holds, with a trailing Z.
    const QDateTime when(QDate(2025, 3, 1), QTime(10, 30, 0), QTimeZone(3600));
    const HistoryLogEntry entry{QStringLiteral("/home/ana/Été"), ColorizationData{}, when};
    auto text = json::encode(entry);
    ASSERT_TRUE(text);
    // Slashes come out as \/, the É stays as UTF-8 and zero doubles are written as 0.0.
    EXPECT_EQ(*text, QByteArray(R"({"folderPath":"\/home\/ana\/Été","data":{"color":{"hue":0.0,"saturation":0.0,)"
                                R"("lightness":0.0},"intensity":0.0,"iconStyle":{"type":"vibrant"}},)"
                                R"("timestamp":"2025-03-01T09:30:00Z"})"));
    auto read = decoded(*text);
    ASSERT_TRUE(read) << read.error().toStdString();
    // The decoded entry equals one built at +01:00, so the instant is kept even though the offset
    // is not.
    EXPECT_EQ(*read, entry);
}

TEST(HistoryLogEntryTest, ReadsInternetDateTimesOnly)
{
    EXPECT_EQ(json::timestampFromText(QStringLiteral("2025-03-01T09:30:00Z")),
              QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()));
    // An offset is folded into UTC: 11:30+02:00 reads as 09:30Z.
    EXPECT_EQ(json::timestampFromText(QStringLiteral("2025-03-01T11:30:00+02:00")),
              QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()));
    // Refused in turn: a fractional second, no zone, a space for T, 30 February, hour 24, a signed
    // year, a one-digit offset hour and the basic form without separators.
    for (const char* bad :
         {"2025-03-01T09:30:00.5Z", "2025-03-01T09:30:00", "2025-03-01 09:30:00Z", "2025-02-30T09:30:00Z",
          "2025-03-01T24:00:00Z", "-025-03-01T09:30:00Z", "2025-03-01T09:30:00+2:00", "20250301T093000Z"})
        EXPECT_FALSE(json::timestampFromText(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(decoded(entryWith("2025-03-01T09:30:00.000Z"))) << "a fractional second spoils the entry";
    EXPECT_TRUE(decoded(entryWith("2025-03-01T09:30:00Z")));
}

TEST(HistoryLogEntryTest, ReadsOnlyTimesWhoseUtcYearCanBeWrittenBack)
{
    // Worked: 23:30+01:00 on 9999-12-31 is 22:30 UTC on the same day, and 00:30-01:00 on
    // 0001-01-01 is 01:30 UTC in year 1; each reads and writes back to the same time.
    for (const char* writable :
         {"9999-12-31T23:30:00+01:00", "9999-12-31T23:59:59Z", "0001-01-01T00:30:00-01:00", "0001-01-01T00:00:00Z"}) {
        const auto read = json::timestampFromText(QString::fromLatin1(writable));
        ASSERT_TRUE(read) << writable;
        EXPECT_EQ(json::timestampFromText(json::timestampText(*read)), read) << writable;
    }
    // Worked: 23:30-01:00 is 00:30 UTC in year 10000, and 00:30+01:00 is 23:30 UTC on 0000-12-31;
    // neither UTC year can be written back, so neither reads.
    for (const char* beyond : {"9999-12-31T23:30:00-01:00", "0001-01-01T00:30:00+01:00"})
        EXPECT_FALSE(json::timestampFromText(QString::fromLatin1(beyond))) << beyond;
    EXPECT_FALSE(decoded(entryWith("9999-12-31T23:30:00-01:00")));
}

TEST(HistoryLogEntryTest, EveryMemberIsRequiredAndUnknownOnesIgnored)
{
    const char* style =
        R"({"color":{"hue":1,"saturation":2,"lightness":3},"intensity":1,"iconStyle":{"type":"vibrant"}})";
    const auto entry = [&](const QString& members) { return decoded(("{" + members + "}").toUtf8()); };
    const QString path = QStringLiteral(R"("folderPath":"/a")");
    const QString data = QStringLiteral(R"("data":)") + QString::fromLatin1(style);
    const QString time = QStringLiteral(R"("timestamp":"2025-03-01T09:30:00Z")");
    // Order does not matter and "extra" is skipped.
    EXPECT_TRUE(entry(time + "," + data + "," + path + R"(,"extra":1)"));
    // The next three each leave out one of the three members.
    EXPECT_FALSE(entry(data + "," + time));
    EXPECT_FALSE(entry(path + "," + time));
    EXPECT_FALSE(entry(path + "," + data));
    // A timestamp that is a number and not text fails.
    EXPECT_FALSE(entry(path + "," + data + R"(,"timestamp":12)"));
    EXPECT_FALSE(decoded("[]"));
}

TEST(HistoryLogEntryTest, NowHasWholeSecondsInUtc)
{
    // No milliseconds and a UTC spec are what let the round trip give back exactly the same value.
    const QDateTime now = historyTimestampNow();
    EXPECT_EQ(now.time().msec(), 0);
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_EQ(json::timestampFromText(json::timestampText(now)), now);
}
