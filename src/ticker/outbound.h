#pragma once
// The outbound collector: every file that is to go to a linked system (forwarded files and their
// new TIC files) is queued here during the run, and Destroy hands them all to the mailer at the
// end, in the form [Directories] OutStyle names: BinkleyTerm flow files (1), per-node
// directories with an XFER.FLS list (2), or nothing (0). The program never sends files itself.
//
// Flow files are shared with a running mailer: a node's busy file is respected (waiting without
// limit, 3 seconds a step), our own busy file is held while we append, and a flow file is only
// ever appended to, never replaced or truncated.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvalin {

class tRunTimeInfo;
struct TFTNAddr;

// [Directories] OutStyle values.
inline constexpr uint8_t kOutStyleNone = 0;      // FRODO, FRONTDOOR
inline constexpr uint8_t kOutStyleBinkley = 1;   // BINK, BINKLEY
inline constexpr uint8_t kOutStyleXferFls = 2;   // FIPS

// Prefix of the TIC files in a flow file: the mailer deletes the file after sending it.
inline constexpr char kAttachPrefixNone = '\0';
inline constexpr char kAttachPrefixDelete = '^';

struct tAttachRecord {
    std::string Name;        // the file name without directory
    std::string Directory;   // the file's directory without trailing "/"
    char Prefix = kAttachPrefixNone;
    char Flavour = 'f';      // f normal, c crash, d direct, h hold, i immediate, # invisible

    std::string Path() const { return Directory + "/" + Name; }
};

// A link's files in the order they were queued (never sorted; a file may appear twice).
struct tAttachList {
    std::vector<tAttachRecord> Records;
    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
};

class tOutBound {
public:
    // Takes the outbound directory and the style from [Directories] and makes sure the directory
    // exists; when it cannot be created the run ends: the text is stored as the run's information
    // and tFatalEnd(100) is thrown.
    explicit tOutBound(tRunTimeInfo &context);
    // Frees without writing; Destroy writes.
    ~tOutBound();
    tOutBound(const tOutBound &) = delete;
    tOutBound &operator=(const tOutBound &) = delete;

    // Queues fullPath for the link with that address id (0 is ignored). prefix '\0' for none.
    void AddFile(int32_t addressId, const std::string &fullPath, char prefix, char flavour);
    // The id's attach list, created empty when missing.
    tAttachList &GetLinkList(int32_t addressId);
    // Takes a queued file out of the link's list again (the forwarded-file database calls it when
    // it drops a replaced file's records).
    void RemoveFile(int32_t addressId, const std::string &path);

    // Writes every link's list in the form of the style, then frees them. A failure the style
    // treats as fatal logs the text, stores it as the run's information and throws
    // tFatalEnd(100). A second call does nothing.
    void Destroy();

    const std::string &OutboundDir() const { return Directory; }
    uint8_t Style() const { return Style_; }
    // Address ids in the order the links were first given a file.
    const std::vector<int32_t> &LinkOrder() const { return Order; }

    // The paths the flow-file style uses for an address (exposed for tests and other writers).
    // Base directory: outbound, + ".zzz" outside the main zone, + "/nnnnnnnn.pnt" for a point.
    static std::string BinkleyBaseDir(const std::string &outbound, const TFTNAddr &addr, int32_t mainZone);
    // Base directory + "/" + (point: 8 hex digits, else net and node as 4 each) + ".".
    static std::string BinkleyStem(const std::string &outbound, const TFTNAddr &addr, int32_t mainZone);
    // "flo", "clo", "dlo", "hlo", "ilo", or "hl#" for '#'; an unknown flavour counts as normal.
    static std::string FlowExtension(char flavour);
    // outbound + "/" + zone_net_node[_point].
    static std::string XferDir(const std::string &outbound, const TFTNAddr &addr);

private:
    void WriteBinkleyOutbound();
    void WriteXferFlsOutbound();
    void WriteBinkleyLink(const TFTNAddr &addr, const std::string &addrText, const tAttachList &list,
                          int32_t mainZone);
    // False (logged) for a path a list line cannot carry: a control character would end the line
    // and let the rest of the name pose as a line of its own.
    bool UsableRecord(const tAttachRecord &record);
    void WriteXferFlsLink(const TFTNAddr &addr, const tAttachList &list);
    // Waits until the busy file is gone, logging before and after.
    void WaitForBusyFile(const std::string &busyFile, const std::string &addrText);
    [[noreturn]] void Fatal(const std::string &text);
    bool AddressOf(int32_t id, TFTNAddr &addr, std::string &text);

    tRunTimeInfo &Context;
    std::string Directory;
    uint8_t Style_ = kOutStyleBinkley;
    std::vector<int32_t> Order;
    std::unordered_map<int32_t, std::unique_ptr<tAttachList>> Links;
    bool Destroyed = false;
};

}  // namespace korvalin
