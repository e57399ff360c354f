/*
 * Converts dates and times between calendar fields, packed values, day numbers, Unix seconds and
 * fixed-column texts. DateTimeRec is the hub: a packed value is unpacked into it before being
 * printed or counted, and a parsed text fills one before being packed. Day arithmetic, weekdays
 * and Unix seconds all rest on the pair DateToJulian and JulianToDate. Apart from the constant
 * tables no state is kept, and only LocalNowRec reads the clock. Parsing and packing do no range
 * checks, so odd fields travel on into the result.
 */
#include "foundation/dates.h"

#include <algorithm>

#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

constexpr int64_t kSecondsPerDay = 86400;

// Characters From..To (1-based, inclusive) of S, as far as S reaches.
std::string Chars(const std::string &s, std::size_t from, std::size_t to) {
    // Without this check substr would throw for a start beyond the end; a text that is too short
    // yields an empty or shortened field instead.
    if (from > s.size()) return {};
    return s.substr(from - 1, to - from + 1);
}

int32_t NumberAt(const std::string &s, std::size_t from, std::size_t to) {
    return TrimStrToLong(Chars(s, from, to));
}

// Each half is reduced modulo 100, so the result stays at two digits per half: 2002 gives "20" and
// "02".
std::string FourDigitYear(int32_t year) { return TwoDigits((year / 100) % 100) + TwoDigits(year % 100); }

// Two-digit years of month-day-year and dotted dates: below 80 in this century.
int32_t WidenYear(int32_t year) {
    // 79 becomes 2079 and 80 becomes 1980; a year of 100 or more is taken as already complete.
    if (year < 80) return 2000 + year;
    if (year < 100) return 1900 + year;
    return year;
}

// Overwrites the first occurrence of Token in Picture with Value, keeping Picture's length.
bool OverwriteToken(std::string &picture, const std::string &token, const std::string &value) {
    // The value may be longer than the token: a four-digit year found through "YY" also covers the
    // rest of "YYYY". What would run past the end of the picture is dropped.
    std::size_t at = picture.find(token);
    if (at == std::string::npos) return false;
    picture.replace(at, std::min(value.size(), picture.size() - at), value, 0, picture.size() - at);
    return true;
}

}  // namespace

// ---- Calendar ----

int32_t DateToJulian(const DateTimeRec &date) {
    int64_t y = date.Year;
    int64_t m = date.Month;
    // January and February count as months 13 and 14 of the year before, so the leap day falls at
    // the end of the counted year and needs no special case.
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    // The terms are the days before the month, the day, the years within the century and the
    // centuries. For 5 January 2002 (year 2001, month 13) that is 306 + 5 + 365 + 730485 + 1721119
    // = 2452280.
    return static_cast<int32_t>((153 * (m - 3) + 2) / 5 + date.Day + ((y % 100) * 1461) / 4 +
                                ((y / 100) * 146097) / 4 + 1721119);
}

void JulianToDate(int32_t dayNumber, DateTimeRec &date) {
    // Works in quarter days, as 146097 days make four centuries and 1461 days make four years. Day
    // number 2452280 gives century 20, year 1, day 311 of the year from March, then m = 10 and day
    // 5.
    int64_t j = 4 * (int64_t(dayNumber) - 1721119) - 1;
    int64_t c = j / 146097;
    int64_t d = (j % 146097) / 4;
    int64_t y = (4 * d + 3) / 1461;
    d = (4 * d + 3 - 1461 * y + 4) / 4;
    int64_t m = (5 * d - 3) / 153;
    date.Day = static_cast<int32_t>((5 * d - 3 - 153 * m + 5) / 5);
    date.Year = static_cast<int32_t>(100 * c + y);
    // m counts from March as 0, so 10 and 11 are January and February of the following calendar
    // year.
    if (m < 10) {
        date.Month = static_cast<int32_t>(m + 3);
    } else {
        date.Month = static_cast<int32_t>(m - 9);
        date.Year += 1;
    }
}

// A day number divisible by 7 is a Monday, so adding one makes Sunday 0: 2452280 leaves 5, which
// gives 6, Saturday.
int WeekdayOf(const DateTimeRec &date) { return (DateToJulian(date) % 7 + 1) % 7; }

// ---- Packing ----

PackedDateTime PackDateTime(const DateTimeRec &dt) {
    uint32_t year = static_cast<uint32_t>(dt.Year >= 1980 ? dt.Year - 1980 : dt.Year);
    // Seconds are halved, so 11 is stored as 5 and read back as 10. Nothing is masked: a field
    // wider than its bits would spill into its neighbour, so callers must pass values in range.
    return (uint32_t(dt.Sec) / 2) | (uint32_t(dt.Min) << 5) | (uint32_t(dt.Hour) << 11) |
           (uint32_t(dt.Day) << 16) | (uint32_t(dt.Month) << 21) | (year << 25);
}

void UnpackDateTime(PackedDateTime packed, DateTimeRec &dt) {
    dt.Sec = int32_t(packed & 0x1F) * 2;
    dt.Min = int32_t((packed >> 5) & 0x3F);
    dt.Hour = int32_t((packed >> 11) & 0x1F);
    dt.Day = int32_t((packed >> 16) & 0x1F);
    dt.Month = int32_t((packed >> 21) & 0x0F);
    // The whole 7-bit range, 1980..2107: folding 2028 and later back by 28 years would date
    // every new message and file into the past.
    dt.Year = int32_t(packed >> 25) + 1980;
}

DateTimeRec UnpackDateTime(PackedDateTime packed) {
    DateTimeRec dt;
    UnpackDateTime(packed, dt);
    return dt;
}

DateTimeRec LocalNowRec() {
    tLocalTime now = Platform().LocalNow();
    // The values are assigned by position and share one type, so their order must follow the
    // fields of DateTimeRec.
    return DateTimeRec{now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second};
}

PackedDateTime PackedNow() { return PackDateTime(LocalNowRec()); }

int32_t DaysBetween(PackedDateTime a, PackedDateTime b) {
    // Whole 24-hour spans are counted, not calendar days: 23:00 to 01:00 the next day gives 0.
    return static_cast<int32_t>((PackedToUnix(a) - PackedToUnix(b)) / kSecondsPerDay);
}

// ---- Names ----

std::string MonthAbbr(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : "???"; }

std::string WeekdayName(int weekday) { return weekday >= 0 && weekday <= 6 ? kWeekdays[weekday] : "?????"; }

std::string WeekdayAbbr(int weekday) { return WeekdayName(weekday).substr(0, 3); }

int MonthAbbrToNumber(const std::string &text) {
    std::string abbr = UpperStr(text.substr(0, 3));
    // Padding to three characters lets the switch look at each position even when the text is
    // short or empty.
    abbr.resize(3, ' ');
    switch (abbr[0]) {
    case 'A': return abbr[1] == 'P' ? 4 : 8;
    case 'D': return 12;
    case 'F': return 2;
    case 'J':
        // Only the letters that tell months apart are tested: the second separates "JAN" from the
        // others, the third "JUN" from "JUL".
        if (abbr[1] == 'A') return 1;
        return abbr[2] == 'N' ? 6 : 7;
    case 'M': return abbr[2] == 'R' ? 3 : 5;
    case 'N': return 11;
    case 'O': return 10;
    case 'S': return 9;
    default: return 1;
    }
}

// ---- Texts ----

std::string PackedToDateStr(PackedDateTime packed) {
    DateTimeRec dt = UnpackDateTime(packed);
    return TwoDigits(dt.Day) + "." + MonthAbbr(dt.Month) + " " + FourDigitYear(dt.Year);
}

std::string PackedToTimeStr(PackedDateTime packed) {
    DateTimeRec dt = UnpackDateTime(packed);
    return TwoDigits(dt.Hour) + ":" + TwoDigits(dt.Min) + ":" + TwoDigits(dt.Sec);
}

std::string PackedToDateTimeStr(PackedDateTime packed) { return PackedPairToDateTimeStr(packed, packed); }

std::string PackedPairToDateTimeStr(PackedDateTime datePart, PackedDateTime timePart) {
    return PackedToDateStr(datePart) + "  " + PackedToTimeStr(timePart);
}

PackedDateTime DateTimeStrToPacked(const std::string &s) {
    DateTimeRec dt;
    // Columns follow "05.Jan 2002  13:45:10", counted from 1; separators are skipped without being
    // checked.
    dt.Day = NumberAt(s, 1, 2);
    dt.Month = MonthAbbrToNumber(Chars(s, 4, 6));
    dt.Year = NumberAt(s, 8, 11);
    dt.Hour = NumberAt(s, 14, 15);
    dt.Min = NumberAt(s, 17, 18);
    dt.Sec = NumberAt(s, 20, 21);
    return PackDateTime(dt);
}

std::string DateTimeStrToPkt(const std::string &s) {
    // Columns 4 to 7 take "Jan" with its blank, and starting again at 10 drops the century: "05 "
    // + "Jan " + "02  13:45:10".
    return Chars(s, 1, 2) + " " + Chars(s, 4, 7) + Chars(s, 10, 21);
}

std::string MsgDateToDateTimeStr(const std::string &date, const std::string &time) {
    int32_t month = NumberAt(date, 1, 2);
    int32_t day = NumberAt(date, 4, 5);
    int32_t year = WidenYear(NumberAt(date, 7, 8));
    // The date and its two blanks take 13 characters, which leaves 8 for a time such as "13:45:10"
    // within the 21 allowed.
    return CutStr(TwoDigits(day) + "." + MonthAbbr(month) + " " + FourDigitYear(year) + "  " + time,
                  TDateTimeStrMax);
}

std::string DateTimeStrToMsgDate(const std::string &s) {
    // The month goes through its number, so an unknown name comes out as 01, while day and year
    // are copied as text.
    return TwoDigits(MonthAbbrToNumber(Chars(s, 4, 6))) + "-" + Chars(s, 1, 2) + "-" + Chars(s, 10, 11);
}

PackedDateTime DottedDateToPacked(const std::string &text) {
    std::size_t firstDot = text.find('.');
    std::size_t lastDot = text.rfind('.');
    DateTimeRec dt;
    // With no dot the whole text is the day, the month stays 0 and the year is 2000.
    if (firstDot == std::string::npos) {
        dt.Day = TrimStrToLong(text);
        dt.Year = WidenYear(0);
    } else {
        dt.Day = TrimStrToLong(text.substr(0, firstDot));
        // The month is read only between two different dots; with a single dot the text after it
        // is the year and the month stays 0.
        if (lastDot > firstDot) dt.Month = TrimStrToLong(text.substr(firstDot + 1, lastDot - firstDot - 1));
        dt.Year = WidenYear(TrimStrToLong(text.substr(lastDot + 1)));
    }
    return PackDateTime(dt);
}

std::string FormatDatePicture(PackedDateTime packed, const std::string &picture) {
    std::string result = UpperStr(picture);
    DateTimeRec dt = UnpackDateTime(packed);
    // Must be settled before any token is overwritten, since writing the year destroys "YYYY".
    const bool fullYear = result.find("YYYY") != std::string::npos;
    std::string year = IntToStrZero(dt.Year, 4);
    if (!fullYear) year = year.substr(year.size() - 2);

    // Longer tokens go before the shorter ones they contain: "DD" first would eat into "DDD", and
    // likewise "MM" into "MMM" and "NN" into "NNN". Searching is in upper case, so the lower-case
    // letters of inserted names are not taken for tokens.
    OverwriteToken(result, "DDD", WeekdayAbbr(WeekdayOf(dt)));
    OverwriteToken(result, "DD", TwoDigits(dt.Day));
    OverwriteToken(result, "YY", year);
    if (!OverwriteToken(result, "NNN", MonthAbbr(dt.Month))) OverwriteToken(result, "MMM", MonthAbbr(dt.Month));
    OverwriteToken(result, "MM", TwoDigits(dt.Month));
    OverwriteToken(result, "HH", TwoDigits(dt.Hour));
    OverwriteToken(result, "SS", TwoDigits(dt.Sec));
    if (!OverwriteToken(result, "II", TwoDigits(dt.Min))) OverwriteToken(result, "NN", TwoDigits(dt.Min));
    return result;
}

// ---- Unix seconds ----

int64_t DateTimeToUnix(const DateTimeRec &dt) {
    // Month 0 and day 0 still count: the packed value 0 unpacks to year 1980, month 0, day 0 and
    // is reckoned as 30 November 1979.
    return (int64_t(DateToJulian(dt)) - kJulianUnixEpoch) * kSecondsPerDay + int64_t(dt.Hour) * 3600 +
           int64_t(dt.Min) * 60 + dt.Sec;
}

int64_t PackedToUnix(PackedDateTime packed) { return DateTimeToUnix(UnpackDateTime(packed)); }

int64_t DateTimeStrToUnix(const std::string &s) { return PackedToUnix(DateTimeStrToPacked(s)); }

DateTimeRec UnixToDateTime(int64_t seconds) {
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 becomes day -1 with
    // 86399 seconds left, 31 December 1969 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    DateTimeRec dt;
    JulianToDate(static_cast<int32_t>(days + kJulianUnixEpoch), dt);
    dt.Hour = static_cast<int32_t>(rest / 3600);
    dt.Min = static_cast<int32_t>((rest % 3600) / 60);
    dt.Sec = static_cast<int32_t>(rest % 60);
    return dt;
}

// Odd seconds are rounded down by the packing, so a round trip through PackedToUnix can come back
// one second earlier.
PackedDateTime UnixToPacked(int64_t seconds) { return PackDateTime(UnixToDateTime(seconds)); }

}  // namespace korvalin
