/*
 * Holds the settings of TIC processing as rows of one keyword table, each tied to a member. The
 * constructor creates the rows with their defaults, ParseLine overwrites them line by line, and
 * Write puts them out again in a fixed order. Lines starting with ANNOUNCE belong to the Announce
 * object, which parses and writes them itself. EnsureDirectories works on the members, so it
 * belongs after the lines have been read.
 */
#include "config/main_config_ticker.h"

#include "config/config_text.h"
#include "config/configuration.h"
#include "config/main_config_areas.h"
#include "config/main_config_general.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

}  // namespace

tMainConfig_Ticker::tMainConfig_Ticker(std::string name, tRunTimeInfo &owner) : tABSSection(std::move(name), owner) {
    Announce = std::make_unique<tAnnounceData>(Owner);
    const std::string dir = ProgramDirOf(Owner);
    // With the program directory /kv, Badfiles becomes /kv/Ticker/BadFiles and the directory for
    // CRC errors /kv/Ticker/BadFiles/CRC. These are full values, so a later Badfiles line does not
    // move the three subdirectories.
    const std::string bad = JoinPath(dir, "Ticker/BadFiles");
    SetKeywordString(Owner, "Badfiles", bad, Texts(Owner).DescBadFilesDir(), Table, &Badfiles);
    SetKeywordString(Owner, "Badfiles_AreaNotFound", JoinPath(bad, "ANF"),
                     Texts(Owner).DescBadFilesAreaNotFoundDir(), Table, &Badfiles_AreaNotFound);
    SetKeywordString(Owner, "Badfiles_FileNotFound", JoinPath(bad, "FNF"),
                     Texts(Owner).DescBadFilesFileNotFoundDir(), Table, &Badfiles_FileNotFound);
    SetKeywordString(Owner, "Badfiles_WrongCRC", JoinPath(bad, "CRC"), Texts(Owner).DescBadFilesWrongCRCDir(),
                     Table, &Badfiles_WrongCRC);
    SetKeywordString(Owner, "Dupes", JoinPath(dir, "Dupes/Dupes"), Texts(Owner).DescDupesDir(), Table, &Dupes);
    SetKeywordString(Owner, "TicThru", JoinPath(dir, "Ticker/TicThru"), Texts(Owner).DescTicThruDir(), Table,
                     &TicThru);
    // A file damaged in transfer must not be accepted and sent on: size and CRC are checked unless
    // the configuration (or the TIC command for one run) switches the checks off.
    SetKeywordByte(Owner, "CheckCRC", 1, Texts(Owner).DescCheckCRC(), Table, &CheckCRC);
    SetKeywordByte(Owner, "CheckSeenBy", 0, Texts(Owner).DescCheckSeenBy(), Table, &CheckSeenBy);
    SetKeywordByte(Owner, "CheckSize", 1, Texts(Owner).DescCheckSize(), Table, &CheckSize);
    SetKeywordByte(Owner, "CheckTimeStamp", 0, Texts(Owner).DescCheckTimeStamp(), Table, &CheckTimeStamp);
    SetKeywordInt(Owner, "CorrectPath", 0, "", Table, &CorrectPath);
    SetKeywordString(Owner, "FileBaseCompiler", JoinPath(dir, "FBC.EXE"), Texts(Owner).DescFileBaseCompiler(),
                     Table, &FileBaseCompiler);
}

void tMainConfig_Ticker::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword.empty()) {
        AddCommentLine(line);
        return;
    }
    // The announce object gets the whole line and splits it itself, so this test stands before
    // SplitConfigValue changes value and comment.
    if (keyword.rfind("ANNOUNCE", 0) == 0) {
        Announce->ParseLine(line);
        return;
    }
    SplitConfigValue(value, comment, false, true, false);
    if (keyword.rfind("CHECK", 0) == 0) {
        const std::string what = keyword.substr(5);
        const char *row = what == "CRC"         ? "CheckCRC"
                          : what == "SEENBY"    ? "CheckSeenBy"
                          : what == "SIZE"      ? "CheckSize"
                          : what == "TIMESTAMP" ? "CheckTimeStamp"
                                                : nullptr;
        // A word after CHECK that names no row is reported with the full keyword, and no row is
        // touched.
        if (!row) {
            ReportUnknownKeyword(keyword);
            return;
        }
        uint8_t on = 0;
        // The row is set only after the word has been understood; a rejected one leaves the
        // earlier setting or the default in force.
        if (!ParseSwitchWord(value, on)) {
            RejectEnumLine(line, row, value);
            return;
        }
        // The null target is enough here because the constructor has already tied the row to its
        // member; the other branches rely on this too.
        SetKeywordByte(Owner, row, on, comment, Table, nullptr);
    } else if (keyword == "CORRECTPATH") {
        if (!ParseKeywordEnum(Owner, "CorrectPath", ConvertType::FileNameStyle, value, comment, Table))
            RejectEnumLine(line, "CorrectPath", value);
    } else if (keyword == "BADFILES") {
        // The value is stored as written, without being joined to the program directory, unlike
        // Dupes and TicThru.
        SetKeywordString(Owner, "Badfiles", value, comment, Table, nullptr);
    } else if (keyword.rfind("BADFILES_", 0) == 0) {
        const std::string part = keyword.substr(9);
        const char *row = part == "AREANOTFOUND"   ? "Badfiles_AreaNotFound"
                          : part == "FILENOTFOUND" ? "Badfiles_FileNotFound"
                          : part == "WRONGCRC"     ? "Badfiles_WrongCRC"
                                                   : nullptr;
        if (!row) {
            ReportUnknownKeyword("BadFiles_" + part);
            return;
        }
        std::string dir = value;
        // Resolved against Badfiles as it stands when this line is read, so a Badfiles line has to
        // come earlier to count. With Badfiles at /bad, an empty WrongCRC value gives
        // /bad/WRONGCRC and the value "crc" gives /bad/crc.
        if (dir.empty()) dir = JoinPath(Badfiles, part);
        else if (!IsAbsolutePath(dir)) dir = JoinPath(Badfiles, dir);
        SetKeywordString(Owner, row, dir, comment, Table, nullptr);
    } else if (keyword == "DUPES" || keyword == "TICTHRU") {
        std::string dir = value;
        // An empty value does not bring back the constructor's default: with the program directory
        // /kv, an empty Dupes gives /kv/DUPES, not /kv/Dupes/Dupes.
        if (dir.empty()) dir = JoinPath(ProgramDirOf(Owner), keyword);
        else if (!IsAbsolutePath(dir)) dir = JoinPath(ProgramDirOf(Owner), dir);
        SetKeywordString(Owner, keyword == "DUPES" ? "Dupes" : "TicThru", dir, comment, Table, nullptr);
    } else if (keyword == "FILEBASECOMPILER") {
        SetKeywordString(Owner, "FileBaseCompiler", value, comment, Table, nullptr);
    } else {
        ReportUnknownKeyword(keyword);
    }
}

void tMainConfig_Ticker::Write(tConfigOut &file) {
    tABSSection::Write(file);
    for (const char *name : {"Badfiles", "Badfiles_AreaNotFound", "Badfiles_FileNotFound", "Badfiles_WrongCRC",
                             "Dupes", "TicThru"})
        WriteKeywordString(Owner, name, file, Table);
    for (const char *name : {"CheckCRC", "CheckSeenBy", "CheckSize", "CheckTimeStamp"})
        WriteKeywordSwitch(Owner, name, file, Table);
    WriteKeywordEnum(Owner, "CorrectPath", ConvertType::FileNameStyle, file, Table);
    WriteKeywordString(Owner, "FileBaseCompiler", file, Table);
    Announce->WriteLines(file, "");
}

// The members are passed by address so that EnsureDirOk can change them in place. Its result is
// not used, so one directory that fails does not keep the later ones from being created.
void tMainConfig_Ticker::EnsureDirectories() {
    for (std::string *dir : {&Badfiles, &Badfiles_AreaNotFound, &Badfiles_FileNotFound, &Badfiles_WrongCRC, &Dupes,
                             &TicThru})
        EnsureDirOk(*dir, Owner);
}

}  // namespace korvalin
