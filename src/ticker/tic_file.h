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
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/fido_address.h"
#include "foundation/platform.h"
#include "ticker/tic_name_rule.h"

namespace korvalin {

class tRunTimeInfo;
class tDravoTic;
class tOutBound;
class tFileArea;
class tAnnounceData;
struct tAKA;
struct tRunData;

// A forwarding worked out before any of it reaches the disk: for each receiver in order, whether
// the file goes to it and the TIC it gets. The TICs can then be written anywhere (another thread)
// and the forwarding finished once they are.
struct tForwardStep {
    int32_t ReceiverId = 0;
    std::string AddrText;
    char Flavour = 'f';
    bool QueueFile = false;        // the link gets the file itself
    std::string Extension;         // ".tic", ".tac", or none: no TIC
    std::string Text;              // the TIC's text
    std::string TicPath;           // the TIC's name, reserved or tried; written when Rc is 0
    int Rc = -1;                   // 0 once written, else why it could not be (-1: not yet tried)
    bool Created = false;          // a failure in its writing rather than its creation
};
struct tForwardPlan {
    std::string FilePath;
    std::string TicBase;           // the names of the new TICs begin so
    bool Announce = false;
    tAnnounceData *AnnounceSettings = nullptr;
    std::vector<tForwardStep> Steps;
    bool Written() const;          // every TIC due is written
    void DeleteWritten() const;    // the TICs written for it go again
    bool Reserved = false;         // the names were reserved ahead, not taken while writing
};

// Creates one new TIC under that name (never over an existing file, 80 then) and writes its text;
// one written only in part is deleted again. 0 or the error; created tells a failed write from a
// failed creation.
int CreateTicFile(const std::string &name, const std::string &text, bool &created);

class tTic {
public:
    tTic(tRunTimeInfo &context, tDravoTic *engine, tOutBound *outbound, tRunData *runData);
    tTic(const tTic &) = delete;
    tTic &operator=(const tTic &) = delete;

    // Forwards the file whose full path is given; AreaId must name a file area.
    void CreateNewTics(const std::string &filePath);
    // The same in its three parts: the plan, with the texts of the new TICs (their names are
    // taken from the serial when reserve is null); the TICs written by the caller; and the
    // forwarding, which queues what was written and logs it.
    tForwardPlan PlanNewTics(const std::string &filePath, const std::function<std::string(const std::string &base,
                                                                                          const std::string &ext)> &reserve = {});
    void FinishNewTics(tForwardPlan &plan);
    // Writes the TIC of a step under the next free serial name.
    void WriteStep(const tForwardPlan &plan, tForwardStep &step);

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
    // The same, made again only when a seen-by joined since: the TICs of a file to its links
    // share them. The lists only ever grow.
    const std::string &SeenByText();
    // The time stamp and version behind our own Path line, made once a second.
    const std::string &PathStamp(int64_t now);

    std::unordered_set<int32_t> SeenBySet;
    std::size_t SeenByIdsMade = SIZE_MAX, SeenByAddrsMade = SIZE_MAX;
    std::string SeenByMade;
    int64_t PathStampAt = -1;
    std::string PathStampMade;
};

// Reads a TIC file (name relative to the current directory); true when it was read, or when it is
// too large to be a TIC (TooLargeBytes, logged), which the checks then refuse. A link is not
// followed: a TIC is a file the mailer received.
bool ReadTic(tTic &tic, const std::string &fileName);
// The same in two steps, the first of which any thread may take: the file read (unread when it is
// too large), then its lines taken in.
struct tTicBytes {
    int Rc = 0;              // of the open or the read
    bool NoFile = false;     // missing, a link or no regular file: no TIC
    tFileInfo Info;
    std::string Bytes;
};
tTicBytes ReadTicBytes(const std::string &fileName);
bool ReadTic(tTic &tic, const std::string &fileName, const tTicBytes &read);
// The file a TIC's text names, as ReadTic takes it (the last FILE line's first word).
std::string TicFileName(const std::string &contents);
// FROM and TO: the first word holding ":" (domain cut) becomes text; id is set when the registry
// knows the address, else left as it is.
void ParseTicAddress(tRunTimeInfo &context, std::string &text, int32_t &id, const std::string &value);
// The seen-by block of a TIC: the addresses ascending, each once, one "Seenby " line each.
std::string WriteSeenBys(tRunTimeInfo &context, const std::vector<TFTNAddr> &addrs,
                         const std::vector<int32_t> &ids);

}  // namespace korvalin
