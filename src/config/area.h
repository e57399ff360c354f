#pragma once
// An echomail area (tMailArea) or a file-echo area (tFileArea): tag, path, options, and the links
// that receive or send it, each with a link state and possibly a pending state due on a date. Read
// from and written back to one line of a routing file; lines have no length limit.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/link_state.h"
#include "foundation/fido_address.h"

namespace korvalin {

class tModelEnv;
class tAreaDataInfo;


class tFutureLinkState {
public:
    explicit tFutureLinkState(const tModelEnv &env);
    // From 24 hours before the due time on.
    bool IsDue(const tModelEnv &env) const;
    tLinkState State = 0;
    uint32_t Due = 0;  // DOS packed date/time
};

struct tLinkInfo {
    tLinkState State = 0;
    std::unique_ptr<tFutureLinkState> Future;
};

class tArea {
public:
    tArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag);
    virtual ~tArea();
    tArea(const tArea &) = delete;
    tArea &operator=(const tArea &) = delete;

    bool IsMail() const;

    // The area line after its tag; the whole line, tag first, CR LF at the end.
    void ParseLine(const std::string &line);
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
    int LinkCount() const { return static_cast<int>(Links.size()); }

    const tModelEnv &Env;
    tAreaDataInfo &Root;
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

    struct tLinkEntry {
        int32_t Id;
        tLinkInfo Info;
    };
    // In insertion order, one entry per address id.
    const std::vector<tLinkEntry> &LinkEntries() const { return Links; }

protected:
    virtual void WriteTypeAndPath(std::string &out) const;
    virtual bool TakeTypeLetter(std::string &path) { return false; }
    virtual bool ParseOption(const std::string &token, const std::string &upper);
    virtual void WriteKindOptions(std::string &out) const {}
    // The own address a line without "-p" reads back with.
    virtual int32_t ImpliedAKA() const;
    bool IsLinkChar(char c) const;
    std::string StateLetters(tLinkState state) const;
    bool ParseStateLetters(const std::string &letters, tLinkState &state, const std::string &addr);
    bool ParseLinkToken(const std::string &token, TFTNAddr &previous, bool keepPrevious);
    void AddComment(const std::string &text);

    std::vector<tLinkEntry> Links;
    std::unordered_map<int32_t, std::size_t> LinkIndex;  // id -> position in Links
    mutable std::size_t WalkPos = 0;
    TFTNAddr *XYPrevious = nullptr;  // the line's previous address while ParseLine runs

private:
    void ReindexLinks();
};

class tMailArea : public tArea {
public:
    enum tMailAreaKind : uint8_t { Normal = 0, Bad = 1, Dupe = 2, Net = 3 };
    tMailArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag);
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
    tFileArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag);

protected:
    bool ParseOption(const std::string &token, const std::string &upper) override;
};

// The same (id, link info) entries ordered by zone, net, node and point of each id's address;
// entries with equal addresses keep their order.
std::vector<int32_t> SortLinksByAddress(const std::vector<int32_t> &ids, const tModelEnv &env);

}  // namespace korvalin
