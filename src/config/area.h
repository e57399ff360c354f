#pragma once
// An echomail area (tMailArea) or a file-echo area (tFileArea): tag, path, options, and the links
// that receive or send it, each with a link state and possibly a pending state due on a date. Read
// from and written back to one line of a routing file; lines have no length limit.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_links.h"
#include "config/link_state.h"
#include "foundation/address_registry.h"
#include "foundation/fido_address.h"

namespace korvalin {

class tModelEnv;
class tAreaDataInfo;


class tArea {
public:
    // withDefaultPath false: the caller reads the area's line next, which gives the path.
    tArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag, bool withDefaultPath = true);
    virtual ~tArea();
    tArea(const tArea &) = delete;
    tArea &operator=(const tArea &) = delete;

    bool IsMail() const { return Mail; }

    // The area line after its tag (line number lineNo of the area's routing file, 0 when it comes
    // from elsewhere); the whole line, tag first, CR LF at the end.
    void ParseLine(std::string_view line, int32_t lineNo = 0);
    void WriteLine(std::string &out) const;

    int32_t GetAKA() const;
    void SetAKA(int32_t id) { Aka = id; }
    int32_t GetGroup() const { return Group; }
    void SetGroup(int32_t number);
    int32_t GetDefaultZone() const { return DefaultZone; }
    void SetDefaultZone(int32_t zone);
    const std::string &GetDescription() const { return Description; }
    void SetDescription(const std::string &text);

    void SetLinkState(int32_t id, tLinkState state);
    void LinkUplink(int32_t id);
    tLinkInfo *GetLinkInfo(int32_t id);
    const tLinkInfo *GetLinkInfo(int32_t id) const;
    tLinkState GetLinkState(int32_t id) const;
    tLinkState GetUserState(int32_t &firstId, int32_t userNo) const;
    tLinkState Link_GetPossibleState(int32_t userNo, int32_t id, int32_t &useId) const;
    void RemoveLink(int32_t id);
    void RemoveUser(int32_t userNo);
    void SortLinks();
    // Walk in list order; false and id 0 at the end.
    bool FirstLink(int32_t &id) const;
    bool NextLink(int32_t &id) const;
    int LinkCount() const { return static_cast<int>(Links.Size()); }
    // An area line with nothing after its tag (an "EndGruop" typo) gives an area without a path. It
    // stays in its routing file as written, one tag alone; no other program's file lists it, and it
    // takes no link nor description: the first word after the tag is always the path, so whatever
    // were written there would come back as the path of another area.
    bool HasPath() const { return !Path.empty(); }

    const tModelEnv &Env;
    tAreaDataInfo &Root;
    const bool Mail;  // the kind of Root, asked for every link token
    std::string Description;
    int32_t Group = 0;
    int32_t Aka = 0;
    int32_t DefaultZone = 0;
    std::string Tag;
    std::string Path;
    std::string Comment;
    int32_t Id = 0;
    tAreaFlags Flags = 0;
    int32_t Zone = 0;
    int32_t Days = 0;
    int32_t Max = 0;
    // Link tokens that name no registered address (or no valid one), kept as written so that the
    // operator's file loses nothing: written back after the links.
    std::vector<std::string> UnresolvedLinks;
    // Link tokens without a zone before any address on the line ("200"): kept as written and
    // written back before the links, where nothing precedes them again, so they keep their sense.
    std::vector<std::string> ZonelessLinks;

    using tLinkEntry = tAreaLinkEntry;
    // In insertion order, one entry per address id.
    const tAreaLinkEntries &LinkEntries() const { return Links.Entries(); }

protected:
    virtual void WriteTypeAndPath(std::string &out) const;
    virtual bool TakeTypeLetter(std::string &path) { return false; }
    virtual bool ParseOption(const std::string &token, const std::string &upper);
    virtual void WriteKindOptions(std::string &out) const {}
    // The own address a line without "-p" reads back with.
    virtual int32_t ImpliedAKA() const;
    // c in upper case.
    bool IsLinkChar(char c) const;
    // At most 8 letters.
    char *PutStateLetters(char *p, tLinkState state) const;
    void WriteStateLetters(std::string &out, tLinkState state) const;
    std::string StateLetters(tLinkState state) const;
    void ParseStateLetters(std::string_view letters, tLinkState &state, std::string_view addr);
    enum class tLinkToken { Done, Invalid, Zoneless };
    // Done also for a well-formed address that is not registered (kept in UnresolvedLinks).
    tLinkToken ParseLinkToken(std::string_view token, TFTNAddr &previous, bool keepPrevious);
    // The id of a link address, 0 when it is not registered.
    int32_t FindLinkId(const TFTNAddr &addr);
    void AddComment(const std::string &text);
    // While ParseLine runs on a line of a routing file: after that file's name and the line's
    // number; otherwise as it is.
    void LogLineError(const std::string &text) const;

    tAreaLinks Links;
    mutable std::size_t WalkPos = 0;

private:
    // While ParseLine runs: the line's previous address, the net the last lookup found (the next
    // address of an abbreviated list is in the same net as a rule), and where the line stands.
    // Repeated addresses on the line are found in a table of the line's own (positions + 1).
    struct tLineState {
        tLineState(const tAreaLinks &links, std::size_t words);
        uint32_t SlotOf(int32_t id) const;
        void Remember(int32_t id, std::size_t position);
        tLinkInfo *Find(tAreaLinks &links, int32_t id) const;

        TFTNAddr Previous;
        const tAKAs::tNet *Net = nullptr;
        uint32_t NetKey = ~0u;
        int32_t LineNo = 0;
        const tAreaLinks *Links;
        std::size_t Count = 0;
        std::vector<uint32_t> Seen;
    };
    tLineState *Line_ = nullptr;
};

class tMailArea : public tArea {
public:
    enum tMailAreaKind : uint8_t { Normal = 0, Bad = 1, Dupe = 2, Net = 3 };
    tMailArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag, bool withDefaultPath = true);
    char MsgBaseType = 'F';
    int32_t Skip = 0;
    uint8_t Kind = Normal;

protected:
    void WriteTypeAndPath(std::string &out) const override;
    bool TakeTypeLetter(std::string &path) override;
    bool ParseOption(const std::string &token, const std::string &upper) override;
    void WriteKindOptions(std::string &out) const override;
    int32_t ImpliedAKA() const override;
};

class tFileArea : public tArea {
public:
    tFileArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag, bool withDefaultPath = true);

protected:
    bool ParseOption(const std::string &token, const std::string &upper) override;
};

// Byte order of the upper-cased (ASCII) tags, the order areas are listed and written in.
bool TagLess(const std::string &a, const std::string &b);

// The same (id, link info) entries ordered by zone, net, node and point of each id's address;
// entries with equal addresses keep their order.
std::vector<int32_t> SortLinksByAddress(const std::vector<int32_t> &ids, const tModelEnv &env);

}  // namespace korvalin
