#pragma once
// Dates and times. The stored form is the DOS packed date-time; the message-base interface speaks
// the internal date text ("05.Jan 2002  13:45:10"); packets and *.MSG headers use the FidoNet date
// text ("05 Jan 02  13:45:10"); ages and mail-script names use Unix seconds. Everything is local
// time, no time zone is applied anywhere.
//
// Packed years run 1980..2107 and unpack as they are (2028 stays 2028). Unix seconds are 64-bit
// inside; a 32-bit field on disk holds them unsigned (UnixToDisk32 / UnixFromDisk32).

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvalin {

struct DateTimeRec {
    int32_t Year = 0;    // four digits
    int32_t Month = 0;   // 1..12
    int32_t Day = 0;     // 1..31
    int32_t Hour = 0;
    int32_t Min = 0;
    int32_t Sec = 0;
    friend bool operator==(const DateTimeRec &, const DateTimeRec &) = default;
};

// Bits 31-25 year - 1980, 24-21 month, 20-16 day, 15-11 hour, 10-5 minute, 4-0 seconds / 2.
using PackedDateTime = uint32_t;

inline constexpr std::size_t TDateTimeStrMax = 21;     // "05.Jan 2002  13:45:10"
inline constexpr std::size_t TPKTDateTimeStrMax = 19;  // "05 Jan 02  13:45:10"
inline constexpr int32_t kJulianUnixEpoch = 2440588;   // 1970-01-01

// ---- Calendar ----
int32_t DateToJulian(const DateTimeRec &date);         // proleptic Gregorian day number
void JulianToDate(int32_t dayNumber, DateTimeRec &date);  // time fields untouched
int WeekdayOf(const DateTimeRec &date);                // 0 Sunday .. 6 Saturday

// ---- Packing ----
PackedDateTime PackDateTime(const DateTimeRec &dt);    // a year below 1980 is taken as an offset
void UnpackDateTime(PackedDateTime packed, DateTimeRec &dt);
DateTimeRec UnpackDateTime(PackedDateTime packed);
PackedDateTime PackedNow();                            // local clock (through the platform)
DateTimeRec LocalNowRec();                             // the same, unpacked, with odd seconds
int32_t DaysBetween(PackedDateTime a, PackedDateTime b);  // whole days from B to A, toward zero

// ---- Names ----
std::string MonthAbbr(int month);                      // "Jan".."Dec", "???" outside 1..12
std::string WeekdayName(int weekday);                  // "Sunday".., "?????" outside 0..6
std::string WeekdayAbbr(int weekday);                  // "Sun".., "???" outside 0..6
int MonthAbbrToNumber(const std::string &text);        // by the first three letters; 1 when unknown

// ---- Texts ----
std::string PackedToDateStr(PackedDateTime packed);    // "05.Jan 2002"
std::string PackedToTimeStr(PackedDateTime packed);    // "13:45:10"
std::string PackedToDateTimeStr(PackedDateTime packed);  // "05.Jan 2002  13:45:10"
// The date of the first value and the time of the second.
std::string PackedPairToDateTimeStr(PackedDateTime datePart, PackedDateTime timePart);
PackedDateTime DateTimeStrToPacked(const std::string &dateTimeStr);
std::string DateTimeStrToPkt(const std::string &dateTimeStr);           // "05 Jan 02  13:45:10"
// Month-day-year date ("01-05-02") and a time text to the internal text; years < 80 are 20YY.
std::string MsgDateToDateTimeStr(const std::string &date, const std::string &time);
std::string DateTimeStrToMsgDate(const std::string &dateTimeStr);       // "01-05-02"
PackedDateTime DottedDateToPacked(const std::string &text);            // "1.2.2002", 00:00:00
// Tokens DDD, DD, YY(YY), NNN/MMM, MM, HH, SS, II/NN (first occurrence each, any case) are
// overwritten in place: "DD.MM.YYYY", " ddd mmm dd hh:nn:ss yyyy ".
std::string FormatDatePicture(PackedDateTime packed, const std::string &picture);

// ---- Unix seconds (local time, 64-bit) ----
int64_t DateTimeToUnix(const DateTimeRec &dt);
int64_t PackedToUnix(PackedDateTime packed);
int64_t DateTimeStrToUnix(const std::string &dateTimeStr);
PackedDateTime UnixToPacked(int64_t seconds);
DateTimeRec UnixToDateTime(int64_t seconds);
// A 32-bit field on disk holds Unix seconds unsigned (good until 2106).
inline uint32_t UnixToDisk32(int64_t seconds) { return static_cast<uint32_t>(seconds); }
inline int64_t UnixFromDisk32(uint32_t field) { return static_cast<int64_t>(field); }

}  // namespace korvalin
