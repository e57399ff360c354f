#pragma once
// The 190-byte header of a stored *.MSG message (FTS-0001), read and written field by field.
//
// Layout, all numbers little-endian:
//   0 from name (36, NUL-terminated)   36 to name (36)   72 subject (72)   144 date text (20)
//   164 times read   166 dest node   168 orig node   170 cost   172 orig net   174 dest net
//   176 date written (DOS packed)   180 date arrived (DOS packed)   184 reply to
//   186 attribute word   188 next reply; the text follows at 190.
// Other programs leave garbage after the NUL of a text field; only the text counts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvalin {

inline constexpr std::size_t kMsgHeaderSize = 190;

enum : std::size_t {
    kMsgOffFromName = 0,
    kMsgOffToName = 36,
    kMsgOffSubject = 72,
    kMsgOffDate = 144,
    kMsgOffTimesRead = 164,
    kMsgOffDestNode = 166,
    kMsgOffOrigNode = 168,
    kMsgOffCost = 170,
    kMsgOffOrigNet = 172,
    kMsgOffDestNet = 174,
    kMsgOffDateWritten = 176,
    kMsgOffDateArrived = 180,
    kMsgOffReplyTo = 184,
    kMsgOffAttr = 186,
    kMsgOffNextReply = 188,
};

// Longest texts of the name, subject and date fields (one byte stays for the NUL).
inline constexpr std::size_t kMsgNameMax = 35;
inline constexpr std::size_t kMsgSubjectMax = 71;
inline constexpr std::size_t kMsgDateMax = 19;

using tMsgHeaderBytes = std::array<uint8_t, kMsgHeaderSize>;

struct tMsgHeader {
    std::string FromName;
    std::string ToName;
    std::string Subject;
    std::string DateText;
    uint16_t TimesRead = 0;
    uint16_t DestNode = 0;
    uint16_t OrigNode = 0;
    uint16_t Cost = 0;
    uint16_t OrigNet = 0;
    uint16_t DestNet = 0;
    uint32_t DateWritten = 0;
    uint32_t DateArrived = 0;
    uint16_t ReplyTo = 0;
    uint16_t Attr = 0;
    uint16_t NextReply = 0;
};

tMsgHeader DecodeMsgHeader(const tMsgHeaderBytes &bytes);
// Texts longer than their field are cut; the padding after each NUL is zero.
tMsgHeaderBytes EncodeMsgHeader(const tMsgHeader &header);

// The bytes of one text field as it is stored: the text cut to max characters and a NUL.
std::string MsgTextField(const std::string &text, std::size_t max);

void PutWord(uint8_t *at, uint16_t value);
void PutLong(uint8_t *at, uint32_t value);
uint16_t GetWord(const uint8_t *at);
uint32_t GetLong(const uint8_t *at);

// The date text of a header in one of the forms programs write: "05 Jan 02  13:45:10",
// "05 Jan 02 13:45:10", "Sun 05 Jan 02 13:45" and "05-01-2002 13:45:10". Gives the month-day-year
// text "01-05-02" and the time "13:45:10"; false when the text fits none of the forms.
bool ParseMsgDateText(const std::string &text, std::string &msgDate, std::string &msgTime);

}  // namespace korvalin
