/*
 * Copies the messages of one area into a new packet file for one link. RescanForLink collects the
 * addresses, the packet password and the message base id, and RescanPacketName proposes a file
 * name. RescanAreaToPacket then creates the file, walks the base and encodes each readable message
 * through the packet codec. The file name is passed by reference, because the proposed name may be
 * taken by the time the file is created.
 */
#include "areamgr/rescan.h"

#include <string>

#include "areamgr/fix_log.h"
#include "areamgr/pkt_codec.h"
#include "config/area.h"
#include "config/configuration.h"
#include "config/main_config_general.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/platform.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin {

namespace {

// The packed date of every rescan packet header: 16 April 2001, midnight.
constexpr uint16_t kPktYear = 2001, kPktMonth = 4, kPktDay = 16;
// Written out in pieces of this size so a large area never sits in memory whole.
constexpr std::size_t kFlushAt = 64 * 1024;
// Enough tries for every packet a run could write within one packed-clock step.
constexpr int kMaxNameTries = 100000;

std::string NumberedName(const std::string &dataDir, int64_t number) {
    return JoinPath(dataDir, std::to_string(number) + ".out");
}

// The number of a name "<digits>.out"; false for any other name.
bool NameNumber(const std::string &fileName, int64_t &number) {
    std::string name = ExtractName(fileName);
    // Five characters are the shortest match: one digit and ".out".
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".out") != 0) return false;
    std::string digits = name.substr(0, name.size() - 4);
    std::size_t start = digits[0] == '-' ? 1 : 0;
    // A lone "-" is refused, and the limit of 12 characters keeps std::stoll within range. A
    // signed 32-bit number needs at most 11, as in -2147483648.
    if (start == digits.size() || digits.size() > 12) return false;
    for (std::size_t i = start; i < digits.size(); ++i)
        if (digits[i] < '0' || digits[i] > '9') return false;
    number = std::stoll(digits);
    return true;
}

// Creates fileName exclusively, moving on to the next free name while the name is taken.
int CreatePacketFile(std::string &fileName, tFile &file) {
    tOpenMode mode;
    mode.Access = tAccess::Write;
    mode.Disposition = tDisposition::CreateNew;
    // The packet header carries the link's packet password.
    mode.Permissions = kOutboundSecretPermissions;
    int64_t number = 0;
    // A name that is not a number cannot be counted up, so CreateUniqueFile takes over.
    if (!NameNumber(fileName, number)) return CreateUniqueFile(fileName, file);
    const std::string dir = ExtractDir(fileName);
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        // CreateNew makes the test for the name and its creation one step, so two processes cannot
        // get the same file. Only "file exists" leads to another try; success and other errors
        // return at once.
        int rc = file.Open(fileName, mode);
        if (rc != kDosFileExists) return rc;
        fileName = dir + std::to_string(++number) + ".out";
    }
    return kDosFileExists;
}

// Expects StartText to have succeeded on the current message and reads to its end. A wrapped
// "Hello " followed by "world" becomes "Hello world" with a single CR.
std::string PacketText(tMsgBase_Abs &base, const std::string &tag, const TFTNAddr &ownAddr) {
    std::string text = "AREA:" + tag + "\r";
    // The hex escape ends before the R only because R is no hex digit; a word starting with A to F
    // would be drawn into it.
    text += "\x01RESCANNED " + AddrToStr(ownAddr) + "\r";
    while (!base.EndOfText()) {
        text += base.GetLine(255);
        // A line the base wrapped goes on in the next one: joined again as it was stored.
        if (!base.LastLineWrapped()) text += '\r';
    }
    return text;
}

}  // namespace

std::string RescanPacketName(const std::string &dataDir) {
    // As a signed 32-bit number the clock can be negative, which is why NameNumber accepts a
    // leading '-'.
    int64_t number = static_cast<int32_t>(PackedNow());
    for (int tries = 0; FileExists(NumberedName(dataDir, number)) && tries < kMaxNameTries; ++tries) ++number;
    return NumberedName(dataDir, number);
}

// Returns 0 on success, -1 when the message base cannot be opened, and otherwise the error code of
// the file operation that failed first.
int16_t RescanAreaToPacket(const std::string &tag, const std::string &msgBaseId, std::string &fileName,
                           const TFTNAddr &ownAddr, const TFTNAddr &linkAddr, const std::string &packetPassword,
                           int32_t &messageCount) {
    messageCount = 0;
    tMsgBasePtr base;
    if (!MsgBaseOpen(base, msgBaseId)) return -1;
    // Checked before the packet is created, so an area without messages leaves no file and counts
    // as success.
    if (!base->SeekFirst(0, false)) {
        MsgBaseClose(base);
        return 0;
    }

    tFile file;
    int rc = CreatePacketFile(fileName, file);
    if (rc != 0) {
        MsgBaseClose(base);
        return static_cast<int16_t>(rc);
    }

    tPktHeader header;
    header.Orig = ownAddr;
    header.Dest = linkAddr;
    header.Year = kPktYear;
    header.Month = kPktMonth;
    header.Day = kPktDay;
    header.Password = packetPassword.substr(0, tPktHeader::PasswordSize);
    auto headerBytes = EncodePktHeader(header);
    // The header waits in the buffer and reaches the disk together with the first messages.
    std::string pending(reinterpret_cast<const char *>(headerBytes.data()), headerBytes.size());

    do {
        // In a do-while loop "continue" goes to the condition, so SeekNext still moves on and an
        // unreadable message is skipped without being counted.
        if (!base->ReadHeader() || !base->StartText()) continue;
        ++messageCount;
        TFTNAddr orig;
        base->GetOrigAddr(orig);
        // A packed message has room for net and node only, so the zone and point of the original
        // address are dropped.
        tPktMessage m;
        m.OrigNode = orig.Node;
        m.OrigNet = orig.Net;
        m.DestNode = linkAddr.Node;
        m.DestNet = linkAddr.Net;
        m.Attribute = 1;
        m.Date = DateTimeStrToPkt(base->GetDate());
        m.ToName = base->GetToName();
        m.FromName = base->GetFromName();
        m.Subject = base->GetSubject();
        // Has to come before SeekNext, since it reads the text StartText opened for this message.
        m.Text = PacketText(*base, tag, ownAddr);
        pending += EncodePktMessage(m);
        if (pending.size() >= kFlushAt) {
            rc = file.Write(pending);
            pending.clear();
            // Leaves rc set, which keeps the packet end from being written after a failed piece.
            if (rc != 0) break;
        }
    } while (base->SeekNext());

    if (rc == 0) {
        pending += PktEnd();
        rc = file.Write(pending);
    }
    // Closed after a failed write too. The first error is the one reported; an error on closing
    // counts only when everything before it went well.
    int closeRc = file.Close();
    if (rc == 0) rc = closeRc;
    MsgBaseClose(base);
    return static_cast<int16_t>(rc);
}

int32_t RescanForLink(tRunTimeInfo &rti, tArea &area, int32_t linkId) {
    tConfiguration &config = *rti.Config;
    tAKAs &akas = *config.AKAs;
    std::string fileName = RescanPacketName(config.Directories->Data);

    TFTNAddr own, link;
    std::string password;
    // GetByID moves the current entry of the shared address list, so a caller in the middle of a
    // walk needs its place restored afterwards.
    akas.PushCurrent();
    if (akas.GetByID(area.GetAKA())) own = akas.Current->Addr.Addr;
    // An area of a zone without an own address would otherwise send from 0:0/0.
    else if (config.OwnAKAs && config.OwnAKAs->MainAKA) own = config.OwnAKAs->MainAKA->Addr.Addr;
    if (akas.GetByID(linkId)) {
        link = akas.Current->Addr.Addr;
        if (tUser *user = config.Users ? config.Users->Get(akas.Current->UserNo) : nullptr) password = user->PKTPWD;
    }
    akas.PopCurrent();

    const tMailArea *mail = dynamic_cast<const tMailArea *>(&area);
    // The id is a type letter directly followed by the path: 'F' and "/msg/general" give
    // "F/msg/general". Areas that are not a tMailArea have no MsgBaseType and take 'F'.
    const std::string baseId = std::string(1, mail ? mail->MsgBaseType : 'F') + area.Path;
    int32_t count = 0;
    int16_t result = RescanAreaToPacket(area.Tag, baseId, fileName, own, link, password, count);
    // The caller receives just the count, so the error code is found only in the log.
    if (result != 0) {
        FixLog(rti, 'D', "Rescan returned: " + std::to_string(result));
        FixLog(rti, 'D', "path " + baseId);
    }
    FixLog(rti, ' ', "Rescanned " + std::to_string(count) + " mails");
    return count;
}

}  // namespace korvalin
