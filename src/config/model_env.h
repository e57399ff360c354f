#pragma once
// What the system model (own addresses, zones, areas, groups, divisions, links) needs from the rest
// of the configuration, gathered in one place. tConfiguration fills one tModelEnv after the early
// sections (3 to 14) have read their lines and before it reads the routing files, and hands it to
// every model object as its owner. Tests fill one by hand.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace korvalin {

class tAKAs;
class tLog;
class tProcs;
class tKvl_Lang;
class tRunTimeInfo;
class tOwnAKAs;
class tMailAreaDataInfo;
class tFileAreaDataInfo;
class tUsers;
class tBulkArena;
struct tRouteFilesStatus;

// [DefaultMailAreaSettings] / [DefaultFileAreaSettings]: what an area line leaves out.
struct tDefaultAreaSettings {
    int32_t Days = 0;
    int32_t Max = 0;
    int32_t Skip = 0;        // mail only
    char Storage = 'F';      // mail only: message-base type letter F, S or J
    int32_t DefaultLinkState = 3;  // 3 mail, 0x1B file
};

// [NewMailAreaSettings] / [NewFileAreaSettings]: what an area created by the program gets.
struct tNewAreaSettings {
    std::string Path;  // the configuration sets it (below the program directory by default)
    int32_t CorrectPath = 1;  // tFileNameStyle
    int32_t Days = 0;
    int32_t Max = 0;
    int32_t Skip = 0;         // mail only
    char Storage = 'F';       // mail only
};

class tModelEnv {
public:
    // The run-wide holder; may be nil in tests. Nothing in the model frees anything reached here.
    tRunTimeInfo *Owner = nullptr;
    tAKAs *AKAs = nullptr;           // the address registry (required)
    const tKvl_Lang *Lang = nullptr; // the texts (required)
    tLog *Log = nullptr;             // nil: log entries go to LogHook only
    tProcs *Procs = nullptr;         // nil: no trace sections

    // Replaces the log in tests: every entry the model logs, with its level letter.
    std::function<void(char level, const std::string &text)> LogHook;

    int32_t MainZone = 0;            // tConfiguration::GetMainZone / SetMainZone forward here

    tDefaultAreaSettings DefaultMail{0, 0, 0, 'F', 3};
    tDefaultAreaSettings DefaultFile{0, 0, 0, 'F', 0x1B};
    tNewAreaSettings NewMail;
    tNewAreaSettings NewFile;

    char MiscPacker = 0;             // [Misc] Packer (archiver letter, 0 none)
    int32_t MiscMaxMsgSize = 0;      // [Misc] MaxMsgSize
    std::string SysopName;           // [Misc] SysopName

    std::string ConfigDir;           // [Directories] Config, without a trailing "/"
    std::string WorkDir;             // [Directories] Work

    // The model's own objects, set by whoever creates them (tConfiguration, or a test).
    tOwnAKAs *OwnAKAs = nullptr;
    tMailAreaDataInfo *MailData = nullptr;
    tFileAreaDataInfo *FileData = nullptr;
    tUsers *Users = nullptr;
    // Outlives the configuration: records whether the routing files may be copied back (area_list.h).
    tRouteFilesStatus *RouteStatus = nullptr;
    // Where the routing files' text and the link states of their areas live (bulk_arena.h); nil:
    // the heap. Its owner keeps it until every area is gone.
    tBulkArena *Bulk = nullptr;

    // Log helpers: through LogHook when set, else through Log (console and file).
    void LogLine(char level, const std::string &text) const;
    // An error about a line of one of the sysop's files: level '!', the text after the file's name
    // and the line's number (the name alone for line 0), as korvalin.cfg's lines are reported.
    void LogAtLine(const std::string &file, int32_t line, const std::string &text) const;
    void BeginSection(char level, const std::string &name) const;
    void EndSection() const;
    void Enter(const std::string &routine) const;
    void Leave() const;
    // The text of an area without a description (the texts' NoDescriptionComplain, asked once).
    const std::string &NoDescription() const;
    // Today as seen by pending link states (Unix seconds); tests may pin it.
    std::function<int64_t()> Now;
    int64_t UnixNow() const;

private:
    mutable std::string NoDescriptionText;

public:
    // Now as a DOS packed date/time (the local clock, or the pinned time).
    uint32_t PackedNow() const;
};

// Opens a trace section for the life of the object (no-op without a trace stack).
class tModelTrace {
public:
    tModelTrace(const tModelEnv &env, const std::string &routine)
        : Env(env), ExceptionsAtEntry(std::uncaught_exceptions()) {
        Env.Enter(routine);
    }
    // A fatal end unwinding through the routine leaves it entered for the end report's unwinding.
    ~tModelTrace() {
        if (std::uncaught_exceptions() <= ExceptionsAtEntry) Env.Leave();
    }
    tModelTrace(const tModelTrace &) = delete;
    tModelTrace &operator=(const tModelTrace &) = delete;

private:
    const tModelEnv &Env;
    int ExceptionsAtEntry;
};

}  // namespace korvalin
