#pragma once
// One TIC: the text control file that travels beside a file of a file echo. A tTic is filled by
// ReadTic from a received TIC file, or field by field by the hatch, and CreateNewTics then
// forwards the file: one new TIC per linked system that is to get it, everything queued in the
// outbound collector, recorded for withdrawal and queued for announcement.
//
// A received TIC is outside input. Its texts are kept as read (cut to 255 characters) and passed
// on only into TIC files and literal parts of mail scripts; what its file name may name is for the
// processing to decide (tic_name_rule.h). A TIC file larger than kTicMaxBytes is not read at all.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/fido_address.h"
#include "ticker/tic_name_rule.h"

namespace korvalin {

class tRunTimeInfo;
class tDravoTic;
class tOutBound;
class tFileArea;
struct tAKA;
struct tRunData;

class tTic {
public:
    tTic(tRunTimeInfo &context, tDravoTic *engine, tOutBound *outbound, tRunData *runData);
    tTic(const tTic &) = delete;
    tTic &operator=(const tTic &) = delete;

    // Forwards the file whose full path is given; AreaId must name a file area.
    void CreateNewTics(const std::string &filePath);

    // The seen-by ids, each once, in the order they were added.
    void AddSeenById(int32_t id);
    bool HasSeenById(int32_t id) const { return SeenBySet.count(id) != 0; }

    int32_t FromId = 0;
    int32_t ToId = 0;
    std::string Origin;
    std::string Author;
    std::string Source;
    int32_t AreaId = 0;
    std::string Fullname;
    std::string File;
    uint32_t TicFileTime = 0;       // DOS packed time of the received TIC file
    int64_t TooLargeBytes = 0;      // the size of a TIC file too large to read; nothing else was read
    int64_t TicFileModified = 0;    // the same as the file system stored it, to set it back exactly
    int32_t Size = 0;
    int32_t Release = 0;
    int32_t Date = 0;               // seconds since 1970, 0 when absent
    uint32_t CRC = 0;
    std::string Replaces;
    std::string Pw;
    std::string Magic;
    std::string Desc;
    std::vector<std::string> LDesc;
    uint8_t ReceiptRequest = 0;
    std::string Area;
    std::string Areadesc;
    std::string FromText;
    std::string ToText;
    tRunTimeInfo &Context;
    std::vector<int32_t> SeenByIds;
    std::vector<std::string> PathLines;
    std::vector<std::string> OtherLines;
    std::vector<TFTNAddr> SeenByAddrs;   // seen-by addresses the registry does not know
    std::vector<std::string> ViaLines;
    tDravoTic *Engine;
    tOutBound *Outbound;
    tRunData *RunData;

    // The names of the TIC files CreateNewTics wrote, in order (for the caller's log and tests).
    std::vector<std::string> WrittenTics;

private:
    struct tReceiver {
        int32_t Id;
        uint16_t State;
    };
    // The own address used towards a receiver: its own AKA, else its zone's, else the area's.
    int32_t OwnAkaTowards(const tAKA &receiver, const tFileArea &area) const;
    // The text of one TIC for a receiver (CR LF lines); adds the own address to the seen-bys.
    std::string TicText(const tFileArea &area, const tAKA &receiver, const std::string &ownText);
    std::string SeenByLines() const;
    // Writes a new TIC file with the next free serial name; the name, or empty when it failed.
    std::string WriteNewTic(const std::string &base, const std::string &extension, const std::string &text);

    std::unordered_set<int32_t> SeenBySet;
};

// Reads a TIC file (name relative to the current directory); true when it was read, or when it is
// too large to be a TIC (TooLargeBytes, logged), which the checks then refuse. A link is not
// followed: a TIC is a file the mailer received.
bool ReadTic(tTic &tic, const std::string &fileName);
// FROM and TO: the first word holding ":" (domain cut) becomes text; id is set when the registry
// knows the address, else left as it is.
void ParseTicAddress(tRunTimeInfo &context, std::string &text, int32_t &id, const std::string &value);
// The seen-by block of a TIC: the addresses ascending, each once, one "Seenby " line each.
std::string WriteSeenBys(tRunTimeInfo &context, const std::vector<TFTNAddr> &addrs,
                         const std::vector<int32_t> &ids);

}  // namespace korvalin
