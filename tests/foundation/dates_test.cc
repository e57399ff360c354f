/*
 * Checks the conversions between calendar fields, Julian day numbers, packed 32-bit date-times,
 * Unix seconds and several text layouts against worked values. Calendar records are the starting
 * point: they are packed or turned into seconds, and most texts are then made from the packed
 * form. Packing keeps only even seconds, so expected values after it end in an even second. The
 * tests share one packed constant and are otherwise independent; the last one replaces the
 * platform clock.
 */
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace korvalin {
namespace {

// Takes the fields from year down to second, with midnight as the default time. Nothing is range
// checked, so a month or day of 0 can be built on purpose.
DateTimeRec Rec(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return {y, mo, d, h, mi, s}; }

// Second 11 is stored halved as 5 and comes back as 10, which is why the tests below expect
// 13:45:10.
const PackedDateTime kJan5 = PackDateTime(Rec(2002, 1, 5, 13, 45, 11));

TEST(DatesTest, JulianDayNumbersAndWeekdays) {
    EXPECT_EQ(DateToJulian(Rec(1970, 1, 1)), 2440588);
    EXPECT_EQ(WeekdayOf(Rec(1970, 1, 1)), 4);
    EXPECT_EQ(DateToJulian(Rec(2000, 3, 1)), 2451605);
    EXPECT_EQ(WeekdayOf(Rec(2002, 1, 5)), 6);   // a Saturday
    EXPECT_EQ(WeekdayOf(Rec(2023, 1, 1)), 0);   // a Sunday
    // Besides the two days above, these are 29 February 2000, 1 January 1900 and 1 January 2100,
    // so the round trip covers a leap day and both ends of a century.
    for (int32_t day : {2440588, 2451605, 2451604, 2415021, 2488070}) {
        DateTimeRec dt = Rec(0, 0, 0, 7, 8, 9);
        JulianToDate(day, dt);
        EXPECT_EQ(DateToJulian(dt), day);
        EXPECT_EQ(dt.Hour, 7);                  // time fields untouched
    }
    DateTimeRec leap;
    JulianToDate(DateToJulian(Rec(2000, 2, 29)), leap);
    EXPECT_EQ(leap.Month, 2);
    EXPECT_EQ(leap.Day, 29);
}

TEST(DatesTest, PackingDropsOddSecond) {
    DateTimeRec dt = UnpackDateTime(kJan5);
    EXPECT_EQ(dt, Rec(2002, 1, 5, 13, 45, 10));
    // The low five bits hold the seconds divided by two.
    EXPECT_EQ(kJan5 & 0x1F, 5u);
}

TEST(DatesTest, PackedYearsUnpackWithoutFold) {
    // 2028 and later are real years now, not 2000 and later.
    struct Case { uint32_t field; int year; };
    for (Case c : {Case{0, 1980}, Case{47, 2027}, Case{48, 2028}, Case{60, 2040}, Case{127, 2107}}) {
        // The year is the top seven bits counted from 1980, above month 1 at bit 21 and day 1 at
        // bit 16. Field 48 is thus 2028, and 127 gives the last possible year, 2107.
        PackedDateTime packed = (c.field << 25) | (1u << 21) | (1u << 16);
        EXPECT_EQ(UnpackDateTime(packed).Year, c.year);
        EXPECT_EQ(PackDateTime(Rec(c.year, 1, 1)), packed);
    }
}

TEST(DatesTest, UnixSecondsAre64BitAndRoundTrip) {
    EXPECT_EQ(DateTimeToUnix(Rec(1970, 1, 1)), 0);
    EXPECT_EQ(DateTimeToUnix(Rec(2002, 1, 5, 13, 45, 10)), 1010238310);
    // Past 2038-01-19 03:14:07 a signed 32-bit value would wrap negative.
    EXPECT_EQ(DateTimeToUnix(Rec(2038, 1, 19, 3, 14, 8)), 2147483648LL);
    // The second is even, so packing loses nothing and the round trip can be exact. The value,
    // about 4.13 billion, is too large for a signed 32-bit field but fits an unsigned one.
    PackedDateTime late = PackDateTime(Rec(2100, 12, 31, 23, 59, 58));
    int64_t seconds = PackedToUnix(late);
    EXPECT_GT(seconds, 4000000000LL);
    EXPECT_EQ(UnixToPacked(seconds), late);
    EXPECT_EQ(UnixToPacked(PackedToUnix(kJan5)), kJan5);
    // A 32-bit field on disk holds them unsigned.
    EXPECT_EQ(UnixToDisk32(2147483648LL), 0x80000000u);
    EXPECT_EQ(UnixFromDisk32(0x80000000u), 2147483648LL);
    EXPECT_EQ(UnixFromDisk32(UnixToDisk32(seconds)), seconds);
}

// The result is the first argument minus the second in whole days, so 23 hours earlier is 0 and
// not -1. From 2002 to 2030 there are 28 * 365 days plus 7 leap days, which makes 10227.
TEST(DatesTest, DaysBetweenTruncatesTowardZero) {
    PackedDateTime b = PackDateTime(Rec(2002, 1, 5, 12, 0, 0));
    EXPECT_EQ(DaysBetween(PackDateTime(Rec(2002, 1, 4, 13, 0, 0)), b), 0);   // 23 hours before
    EXPECT_EQ(DaysBetween(PackDateTime(Rec(2002, 1, 4, 11, 0, 0)), b), -1);  // 25 hours before
    EXPECT_EQ(DaysBetween(PackDateTime(Rec(2030, 1, 5, 12, 0, 0)), b), 10227);
}

TEST(DatesTest, Names) {
    EXPECT_EQ(MonthAbbr(1), "Jan");
    EXPECT_EQ(MonthAbbr(12), "Dec");
    EXPECT_EQ(MonthAbbr(0), "???");
    EXPECT_EQ(MonthAbbr(13), "???");
    EXPECT_EQ(WeekdayName(0), "Sunday");
    EXPECT_EQ(WeekdayAbbr(6), "Sat");
    EXPECT_EQ(WeekdayName(7), "?????");
    EXPECT_EQ(WeekdayAbbr(-1), "???");
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthAbbrToNumber(MonthAbbr(m)), m);
    EXPECT_EQ(MonthAbbrToNumber("jun"), 6);
    // Unknown or empty text falls back to January, so a result of 1 does not prove that the name
    // was valid.
    EXPECT_EQ(MonthAbbrToNumber("Xyz"), 1);
    EXPECT_EQ(MonthAbbrToNumber(""), 1);
}

TEST(DatesTest, InternalAndPacketTexts) {
    EXPECT_EQ(PackedToDateStr(kJan5), "05.Jan 2002");
    EXPECT_EQ(PackedToTimeStr(kJan5), "13:45:10");
    EXPECT_EQ(PackedToDateTimeStr(kJan5), "05.Jan 2002  13:45:10");
    PackedDateTime other = PackDateTime(Rec(2031, 7, 9, 1, 2, 4));
    // The date comes from the first value and the time from the second.
    EXPECT_EQ(PackedPairToDateTimeStr(kJan5, other), "05.Jan 2002  01:02:04");
    EXPECT_EQ(PackedToDateTimeStr(other), "09.Jul 2031  01:02:04");
    EXPECT_EQ(DateTimeStrToPacked("05.Jan 2002  13:45:10"), kJan5);
    EXPECT_EQ(DateTimeStrToPacked("09.Jul 2031  01:02:04"), other);
    EXPECT_EQ(DateTimeStrToPkt("05.Jan 2002  13:45:10"), "05 Jan 02  13:45:10");
    EXPECT_EQ(DateTimeStrToUnix("05.Jan 2002  13:45:10"), 1010238310);
    // The separator is replaced by position: the third character becomes a blank whatever it was.
    EXPECT_EQ(DateTimeStrToPkt("short"), "sh rt");   // never reads past the end
}

// The month comes first in these texts. Two-digit years from 80 up belong to the 1900s and lower
// ones to the 2000s, so 79 is 2079. Only the first eight characters of the time are used.
TEST(DatesTest, MonthDayYearTexts) {
    EXPECT_EQ(MsgDateToDateTimeStr("12-31-79", "23:59:00"), "31.Dec 2079  23:59:00");
    EXPECT_EQ(MsgDateToDateTimeStr("01-05-80", "00:00:00"), "05.Jan 1980  00:00:00");
    EXPECT_EQ(MsgDateToDateTimeStr("01-05-02", "13:45:10 and more"), "05.Jan 2002  13:45:10");
    EXPECT_EQ(DateTimeStrToMsgDate("05.Jan 2002  13:45:10"), "01-05-02");
}

// The day comes first here, and four-digit years are taken as they are. Empty text gives year 2000
// with month and day 0, which packs to a value below every real date of that year.
TEST(DatesTest, DottedDates) {
    struct Case { const char *text; DateTimeRec expected; };
    for (Case c : {Case{"1.2.02", Rec(2002, 2, 1)}, Case{"1.2.99", Rec(1999, 2, 1)},
                   Case{"1.2.2002", Rec(2002, 2, 1)}, Case{"31.12.2040", Rec(2040, 12, 31)},
                   Case{"", Rec(2000, 0, 0)}}) {
        EXPECT_EQ(UnpackDateTime(DottedDateToPacked(c.text)), c.expected) << c.text;
    }
    EXPECT_LT(DottedDateToPacked(""), PackDateTime(Rec(2000, 1, 1)));
}

// Minutes are II or NN, because MM is the month. A field is filled in only once, so the second DD
// stays, and a lone Y is no field. Letters outside the fields come out in upper case: xYY gives
// X02.
TEST(DatesTest, PictureFormatting) {
    struct Case { const char *picture; const char *text; };
    for (Case c : {Case{"DD.MM.YY", "05.01.02"}, Case{"DD.MM.YYYY", "05.01.2002"},
                   Case{"MM-DD-YY", "01-05-02"}, Case{"HH:II:SS", "13:45:10"},
                   Case{" ddd mmm dd hh:nn:ss yyyy ", " Sat Jan 05 13:45:10 2002 "},
                   Case{" (dd.mm.yy hh:nn:ss)", " (05.01.02 13:45:10)"},
                   Case{" (dd.mm.yy hh:ii)", " (05.01.02 13:45)"},
                   Case{"DD DD", "05 DD"}, Case{"Y", "Y"}, Case{"xYY", "X02"}}) {
        EXPECT_EQ(FormatDatePicture(kJan5, c.picture), c.text) << c.picture;
    }
    // 2028 and later format as themselves.
    EXPECT_EQ(FormatDatePicture(PackDateTime(Rec(2030, 6, 1)), "DD.MM.YYYY"), "01.06.2030");
}

TEST(DatesTest, NowComesFromThePlatformClock) {
    tFakePlatform fake;
    fake.NowUnix = DateTimeToUnix(Rec(2029, 3, 4, 5, 6, 7));
    EXPECT_EQ(LocalNowRec(), Rec(2029, 3, 4, 5, 6, 7));
    // The packed clock drops the odd second, 7 to 6, while the record above keeps it.
    EXPECT_EQ(PackedNow(), PackDateTime(Rec(2029, 3, 4, 5, 6, 6)));
}

}  // namespace
}  // namespace korvalin
