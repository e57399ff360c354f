#pragma once
// What the posting's kill tests lay out and what they check afterwards, on the "posting" system
// with four areas: a *.MSG netmail and a *.MSG echo, a JAM echo and (where asked for) a Squish
// echo. Every line of a test's script begins with the script's name, so that each stored message
// tells whose text it holds; the bases are read as a reader (a tosser, a BBS) finds them, straight
// from their published layouts, never through the program's own drivers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {

// The MSGID and TIC serials korvalin.dat holds before the runs.
constexpr uint32_t kPostingFirstSerial = 0x00c0ff00;
constexpr uint32_t kPostingTicSerial = 0x00000777;

// A mail script as a test writes it.
struct tPostingScript {
    std::string Name, Area, Subject, Text;
    std::vector<std::string> Body;
    bool Split = false;  // larger than MaxMsgSize (16384): posted in parts
};

// The script `name` (8 hex digits and ".ml") for `area` (NETMAIL, FIDO.TEST, FIDO.JAM or
// FIDO.SQUISH) with `lines` lines: the name, " Zeile ", the line's number and `padding` points.
tPostingScript MakePostingScript(const std::string &name, const std::string &area, const std::string &subject,
                                 int lines, std::size_t padding, bool split);

// The "posting" system with its Data directory holding only the scripts, a JAM area and, with
// withSquish, a Squish area beside its *.MSG areas. jamBaseBefore: the JAM base is there, empty,
// as a BBS makes it; else the first run creates it.
void PreparePostingSystem(tSystem &system, const std::vector<tPostingScript> &scripts, bool jamBaseBefore,
                          bool withSquish);

// A message as a base holds it: its subject, the serial of its MSGID and its text lines.
struct tStoredMessage {
    std::string Where, Subject;
    bool HasMsgId = false;
    uint32_t Serial = 0;
    std::vector<std::string> Text;
};

// The messages of the four bases, and the files in their directories that are no part of a base.
struct tPostingBases {
    std::vector<tStoredMessage> Messages;
    std::vector<std::string> Strays;
};
tPostingBases AllPostedMessages(const tSystem &system);

// The MSGID serial of korvalin.dat (checking that nothing else in it changed).
uint32_t PostingSerialCounter(const tSystem &system);

// What a reader could see right after a kill: each message whole, its serial in korvalin.dat.
// The serials and subjects of those messages.
std::map<uint32_t, std::string> SeenAfterKill(const tSystem &system);

// What the system must hold once a run has ended after the killed one: every script's text in its
// base exactly once and in order (each part once), the script moved into Work unchanged, nothing
// of the posting left in Data or the areas, no MSGID serial used twice, korvalin.dat beyond every
// serial used, and each message of `seen` still the one that carries its serial.
void ExpectEveryScriptPostedOnce(const tSystem &system, const std::vector<tPostingScript> &scripts,
                                 const std::map<uint32_t, std::string> &seen);

// The "posting" system prepared once, and laid out again before each run beside the program file
// (copying that for each try would take most of a test's time). The tree lies under `parent`, by
// default in memory, where a sync costs nothing.
class tPostingTree {
public:
    tPostingTree(const std::vector<tPostingScript> &scripts, bool jamBaseBefore, bool withSquish,
                 const std::string &parent = MemoryDir());
    ~tPostingTree();
    tPostingTree(const tPostingTree &) = delete;
    tPostingTree &operator=(const tPostingTree &) = delete;

    void Reset();

    tSystem System;

private:
    std::filesystem::path Pristine;
};

}  // namespace korvalin::e2e
