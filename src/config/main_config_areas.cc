/*
 * Holds the settings sections for message and file areas, for newly created areas, and for the
 * kill, FilesBBS and passthrough options. Constructors register keyword rows with default values
 * bound to the section's fields; ParseLine splits a line and changes the matching row or hands the
 * line on, and Write puts the settings back into the file. The new-area sections copy Days, Max
 * and the like while they are constructed, so the default sections have to be read before that.
 * Tests such as Table.Rows[0].IsDefault count rows in their order of registration, so a
 * constructor's calls cannot be reordered alone.
 */
#include "config/main_config_areas.h"

#include "config/config_text.h"
#include "config/configuration.h"
#include "config/main_config_general.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// The safe file-name form is for the name the directory gets, not for the directories above it:
// a parent such as "/home/fido.sys" must stay where the operator put it.
std::string SafeLastComponent(const std::string &path) {
    // Splits at the last slash: for "/home/fido.sys/new.area" only "new.area" goes through
    // MakeSafeFileName, and "/home/fido.sys/" is put back in front as it was. A path without a
    // slash is a bare name and is converted whole.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return MakeSafeFileName(path);
    return path.substr(0, slash + 1) + MakeSafeFileName(path.substr(slash + 1));
}

}  // namespace

namespace {

// A prefix test: a longer keyword that begins with ANNOUNCE passes as well, and the announce data
// then gets the whole line to interpret. The keyword has to be in capitals already.
bool IsAnnounceKeyword(const std::string &keyword) { return keyword.rfind("ANNOUNCE", 0) == 0; }

// Further words of a value and the line's comment, as one comment line.
void KeepRestAsComment(tABSConfig &section, std::string value, std::string comment) {
    // The caller has stored the first word, so it is dropped here. With the value "/mail old path"
    // and the comment "moved" the text becomes "old path moved"; the blank between them goes in
    // only when there are further words.
    std::string rest;
    TakeFirstWord(value, &rest);
    std::string text = rest;
    if (!comment.empty()) text += (text.empty() ? "" : " ") + comment;
    section.AddCommentLine(text);
}

}  // namespace

// The setting comes back through value, while the return tells whether the word was known. That
// lets a caller tell "off" from a typing mistake: "no" gives true with 0, "maybe" gives false.
bool ParseSwitchWord(const std::string &word, uint8_t &value) {
    const std::string w = UpperStr(word);
    if (w.empty() || w == "YES" || w == "ON" || w == "1" || w == "TRUE") {
        value = 1;
        return true;
    }
    if (w == "NO" || w == "OFF" || w == "0" || w == "FALSE") {
        value = 0;
        return true;
    }
    return false;
}

// ---- default area settings ----

tMainConfig_DefaultAreaSettings::tMainConfig_DefaultAreaSettings(std::string name, tRunTimeInfo &owner,
                                                                 tAreaDataInfo *root)
    : tABSSection(std::move(name), owner), Root(root) {
    SetKeywordInt(Owner, "Days", 0, Texts(Owner).DescDays(), Table, &Days);
    SetKeywordInt(Owner, "Max", 0, Texts(Owner).DescMax(), Table, &Max);
    // The link state has a row although no ParseLine changes it: the derived sections turn a
    // DefaultLinkState line into a comment, and WriteCommon does not ask for the row.
    SetKeywordInt(Owner, "DefaultLinkState", 3, "", Table, &DefaultLinkState);
}

// True means that the keyword was recognised, not that its number was good: the result of
// ParseKeywordInt is not looked at. The derived ParseLine methods call this last and treat false
// as an unknown line.
bool tMainConfig_DefaultAreaSettings::ParseCommon(const std::string &keyword, const std::string &value,
                                                  const std::string &comment) {
    if (keyword == "DAYS") ParseKeywordInt(Owner, "Days", Days, value, comment, Table);
    else if (keyword == "MAX") ParseKeywordInt(Owner, "Max", Max, value, comment, Table);
    else return false;
    return true;
}

void tMainConfig_DefaultAreaSettings::WriteCommon(tConfigOut &file) {
    tABSSection::Write(file);
    WriteKeywordInt(Owner, "Days", file, Table);
    WriteKeywordInt(Owner, "Max", file, Table);
}

tMainConfig_DefaultFileAreaSettings::tMainConfig_DefaultFileAreaSettings(std::string name, tRunTimeInfo &owner,
                                                                         tAreaDataInfo *root)
    : tMainConfig_DefaultAreaSettings(std::move(name), owner, root) {
    // Replaces the 3 that the base constructor has just put into the field, so it has to run after
    // that constructor. It sets the field directly, without going through the row.
    DefaultLinkState = 0x1B;
    // Built in the constructor, so that ParseLine and Write can use it without a null check.
    Announce = std::make_unique<tAnnounceData>(Owner);
}

void tMainConfig_DefaultFileAreaSettings::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    // Announce lines go on whole and not as split parts, because tAnnounceData does its own
    // parsing.
    if (IsAnnounceKeyword(keyword)) Announce->ParseLine(line);
    else if (keyword == "DEFAULTLINKSTATE") AddCommentLine(line);  // not settable from the file
    else if (!ParseCommon(keyword, value, comment)) KeepUnknownLine(line);
}

void tMainConfig_DefaultFileAreaSettings::Write(tConfigOut &file) {
    WriteCommon(file);
    Announce->WriteLines(file, "");
}

tMainConfig_DefaultMailAreaSettings::tMainConfig_DefaultMailAreaSettings(std::string name, tRunTimeInfo &owner,
                                                                         tAreaDataInfo *root)
    : tMainConfig_DefaultAreaSettings(std::move(name), owner, root) {
    // The mail-only rows live in a table of their own. Calls for Skip, Storage and
    // StoragePassthrough must name MailTable, while Days and Max stay in the inherited Table.
    SetKeywordInt(Owner, "Skip", 0, Texts(Owner).DescSkip(), MailTable, &Skip);
    SetKeywordInt(Owner, "Storage", 'F', Texts(Owner).DescStorage(), MailTable, &Storage);
    SetKeywordInt(Owner, "StoragePassthrough", 'F', Texts(Owner).DescStoragePassthrough(), MailTable,
                  &StoragePassthrough);
}

void tMainConfig_DefaultMailAreaSettings::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "SKIP") {
        ParseKeywordInt(Owner, "Skip", Skip, value, comment, MailTable);
    } else if (keyword == "STORAGE" || keyword == "STORAGEPASSTHROUGH") {
        // Keywords arrive in capitals, but the rows are registered in mixed case. The row name
        // chosen here serves both the lookup and the rejection of a bad value.
        const char *row = keyword == "STORAGE" ? "Storage" : "StoragePassthrough";
        if (!ParseKeywordEnum(Owner, row, ConvertType::MsgBase, value, comment, MailTable))
            RejectEnumLine(line, row, value);
    } else if (keyword == "DEFAULTLINKSTATE") {
        // Not settable from the file: kept as a comment.
        AddCommentLine(line);
    } else if (!ParseCommon(keyword, value, comment)) {
        KeepUnknownLine(line);
    }
}

void tMainConfig_DefaultMailAreaSettings::Write(tConfigOut &file) {
    WriteCommon(file);
    WriteKeywordInt(Owner, "Skip", file, MailTable);
    // The field holds a letter such as 'F' as a number. The MsgBase conversion turns it back into
    // the word that ParseLine reads, which a plain integer write would not do.
    WriteKeywordEnum(Owner, "Storage", ConvertType::MsgBase, file, MailTable);
    WriteKeywordEnum(Owner, "StoragePassthrough", ConvertType::MsgBase, file, MailTable);
}

// ---- new area settings ----

tMainConfig_NewAreaSettings::tMainConfig_NewAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root,
                                                         const tMainConfig_DefaultAreaSettings *defaults,
                                                         const char *defaultDir)
    : tABSSection(std::move(name), owner), Root(root) {
    Announce = std::make_unique<tAnnounceData>(Owner);
    // Like the other directory defaults below the program directory: never the root of the file
    // system, whose areas a tosser's configuration would then name.
    SetKeywordString(Owner, "Path", JoinPath(ProgramDirOf(Owner), defaultDir), "", Table, &Path);
    // CRC32 is the style for new names until a CorrectPath line chooses another.
    SetKeywordInt(Owner, "CorrectPath", FileNameStyle::CRC32, "", Table, &CorrectPath);
    // The values are copied once, at this moment: a Days line read into the default section later
    // does not reach this section. Without a default section both limits start at 0.
    SetKeywordInt(Owner, "Days", defaults ? defaults->Days : 0, "", Table, &Days);
    SetKeywordInt(Owner, "Max", defaults ? defaults->Max : 0, "", Table, &Max);
}

void tMainConfig_NewAreaSettings::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "PATH") {
        // The path is the first word of the value, so it cannot hold blanks. Its last component is
        // made safe before the directory is created, so that the name on disk and the name in the
        // settings agree.
        std::string path = SafeLastComponent(TakeFirstWord(value));
        const int32_t code = EnsureDir(path);
        // A failure is reported, but there is no early return: the path is stored all the same,
        // and the default path does not come back into force.
        if (code != 0) {
            Report(Texts(Owner).DirNotUsable(path, code));
        }
        // The row gets an empty comment because KeepRestAsComment moves the line's comment to the
        // comment lines. Storing it here too would write it twice. The call also marks the row as
        // set, which EnsureDirectory relies on.
        SetKeywordString(Owner, "Path", path, "", Table, nullptr);
        KeepRestAsComment(*this, value, comment);
    } else if (keyword == "CORRECTPATH") {
        if (!ParseKeywordEnum(Owner, "CorrectPath", ConvertType::FileNameStyle, value, comment, Table))
            RejectEnumLine(line, "CorrectPath", value);
    } else if (keyword == "DAYS") {
        ParseKeywordInt(Owner, "Days", Days, value, comment, Table);
    } else if (keyword == "MAX") {
        ParseKeywordInt(Owner, "Max", Max, value, comment, Table);
    } else if (IsAnnounceKeyword(keyword)) {
        Announce->ParseLine(line);
    } else if (!ParseExtra(line, keyword, value, comment)) {
        // Reached only when ParseExtra has declined as well. The base version declines everything,
        // so Skip and Storage count as unknown in a section that does not override it.
        KeepUnknownLine(line);
    }
}

void tMainConfig_NewAreaSettings::EnsureDirectory() {
    // Row 0 is Path. This has to be called after the whole section has been read; earlier, the
    // default directory would be created even though a Path line follows. TryCreateDir reports a
    // failure itself, so its code is not needed here.
    if (Table.Rows[0].IsDefault) TryCreateDir(Path, Owner);
}

void tMainConfig_NewAreaSettings::Write(tConfigOut &file) {
    tABSSection::Write(file);
    WriteKeywordString(Owner, "Path", file, Table);
    Announce->WriteLines(file, "");
    WriteKeywordEnum(Owner, "CorrectPath", ConvertType::FileNameStyle, file, Table);
    WriteKeywordInt(Owner, "Days", file, Table);
    WriteKeywordInt(Owner, "Max", file, Table);
    // The blank line stands before the mail-only lines. In a file-area section, where WriteExtra
    // writes nothing, it simply ends the block.
    file.WriteLine("");
    WriteExtra(file);
}

tMainConfig_NewMailAreaSettings::tMainConfig_NewMailAreaSettings(std::string name, tRunTimeInfo &owner,
                                                                 tAreaDataInfo *root,
                                                                 const tMainConfig_DefaultMailAreaSettings *defaults)
    : tMainConfig_NewAreaSettings(std::move(name), owner, root, defaults, "mail") {
    // The base constructor has already taken over Days and Max; only the mail-specific values are
    // copied here. Without defaults, Skip starts at 0 and Storage at 'F'.
    SetKeywordInt(Owner, "Skip", defaults ? defaults->Skip : 0, "", MailTable, &Skip);
    SetKeywordInt(Owner, "Storage", defaults ? defaults->Storage : 'F', "", MailTable, &Storage);
}

// Called by the base ParseLine after its own keywords have been tried. A bad storage word still
// returns true, since RejectEnumLine has dealt with the line; returning false would have it
// handled a second time as unknown.
bool tMainConfig_NewMailAreaSettings::ParseExtra(const std::string &line, const std::string &keyword,
                                                 const std::string &value, const std::string &comment) {
    if (keyword == "SKIP") {
        ParseKeywordInt(Owner, "Skip", Skip, value, comment, MailTable);
    } else if (keyword == "STORAGE") {
        if (!ParseKeywordEnum(Owner, "Storage", ConvertType::MsgBase, value, comment, MailTable))
            RejectEnumLine(line, "Storage", value);
    } else {
        return false;
    }
    return true;
}

void tMainConfig_NewMailAreaSettings::WriteExtra(tConfigOut &file) {
    WriteKeywordInt(Owner, "Skip", file, MailTable);
    WriteKeywordEnum(Owner, "Storage", ConvertType::MsgBase, file, MailTable);
}

// Adds no rows: only the default directory "files" differs from the base. Of the defaults, the
// base constructor reads just Days and Max, so the link state and the announce data of the default
// section are not taken over.
tMainConfig_NewFileAreaSettings::tMainConfig_NewFileAreaSettings(std::string name, tRunTimeInfo &owner,
                                                                 tAreaDataInfo *root,
                                                                 const tMainConfig_DefaultFileAreaSettings *defaults)
    : tMainConfig_NewAreaSettings(std::move(name), owner, root, defaults, "files") {}

// ---- [Kill] ----

tMainConfig_Kill::tMainConfig_Kill(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root)
    : tABSSection(std::move(name), owner), Root(root) {
    Announce = std::make_unique<tAnnounceData>(Owner);
    // This section starts with cleared announce data, where the area sections keep what the
    // tAnnounceData constructor sets.
    Announce->Clear();
    // The template default follows the Text directory as it stands when this section is built; a
    // Text line read afterwards does not move it. Before the directories exist, a program
    // directory "/opt/kvl" gives "/opt/kvl/text/killpub.txt".
    const std::string text =
        Owner.Config && Owner.Config->Directories ? Owner.Config->Directories->Text : JoinPath(ProgramDirOf(Owner), "text");
    SetKeywordString(Owner, "Tpl_KillPub", JoinPath(text, "killpub.txt"), Texts(Owner).DescTplKillPub(),
                     Table, &Tpl_KillPub);
}

void tMainConfig_Kill::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "TPL_KILLPUB") {
        SetKeywordString(Owner, "Tpl_KillPub", TakeFirstWord(value), "", Table, nullptr);
        KeepRestAsComment(*this, value, comment);
    } else if (IsAnnounceKeyword(keyword)) {
        Announce->ParseLine(line);
    } else {
        KeepUnknownLine(line);
    }
}

void tMainConfig_Kill::Write(tConfigOut &file) {
    tABSSection::Write(file);
    // The line's own comment went to the comment lines when it was read.
    if (!Table.Rows[0].IsDefault) file.WriteLine("Tpl_KillPub " + Tpl_KillPub);
    Announce->WriteLines(file, "");
}

// ---- [FilesBBS] ----

tMainConfig_FilesBBS::tMainConfig_FilesBBS(std::string name, tRunTimeInfo &owner) : tABSSection(std::move(name), owner) {
    SetKeywordByte(Owner, "TrueLongNames", 0, "", Table, &TrueLongNames);
    SetKeywordByte(Owner, "WriteZeroDLC", 0, "", Table, &WriteZeroDLC);
    // Registered with its default, but no line changes it and Write does not ask for it: a
    // BBS-System line survives only as a comment.
    SetKeywordInt(Owner, "BBS-System", 0, "", Table, &BBS_System);
}

void tMainConfig_FilesBBS::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "TRUELONGNAMES" || keyword == "WRITEZERODLC") {
        const char *row = keyword == "TRUELONGNAMES" ? "TrueLongNames" : "WriteZeroDLC";
        const std::string word = TakeFirstWord(value);
        uint8_t on = 0;
        // A word that is not a switch leaves the row as it was, so an earlier valid line stays in
        // force. The zero in "on" is never stored in that case because of the return.
        if (!ParseSwitchWord(word, on)) {
            RejectEnumLine(line, row, word);
            return;
        }
        SetKeywordByte(Owner, row, on, comment, Table, nullptr);
    } else if (keyword == "BBS-SYSTEM") {
        // Accepted but without effect: kept as a comment.
        AddCommentLine(line);
    } else {
        KeepUnknownLine(line);
    }
}

void tMainConfig_FilesBBS::Write(tConfigOut &file) {
    tABSSection::Write(file);
    WriteKeywordSwitch(Owner, "TrueLongNames", file, Table);
    WriteKeywordSwitch(Owner, "WriteZeroDLC", file, Table);
}

// ---- [PassThroughTossing] ----

tMainConfig_PassthroughTossing::tMainConfig_PassthroughTossing(std::string name, tRunTimeInfo &owner)
    : tAbsSection_Directory(std::move(name), owner) {
    // ParseLine looks at rows 3 and 4 by number. They are WriteDirectory and NewAreaDirectory only
    // as long as these five calls keep their order.
    SetKeywordInt(Owner, "Point", 0, "", Table, &Point);
    SetKeywordInt(Owner, "Tosser", Tosser::None, "", Table, &Tosser);
    SetKeywordInt(Owner, "TosserOS", OSType::Running, "", Table, &TosserOS);
    SetKeywordString(Owner, "WriteDirectory", "", "", Table, &WriteDirectory);
    SetKeywordString(Owner, "NewAreaDirectory", "", "", Table, &NewAreaDirectory);
}

void tMainConfig_PassthroughTossing::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "POINT") {
        ParseKeywordInt(Owner, "Point", 0, value, comment, Table);
    } else if (keyword == "TOSSER") {
        // Only the first word is compared, in capitals, so a comment behind "none" does not get in
        // the way. This test has to come before the enum conversion.
        if (UpperStr(TakeFirstWord(value)) == "NONE") {
            // "none" is what the writer writes for no tosser: it reads back as such.
            SplitConfigValue(value, comment, false, true, false);
            SetKeywordInt(Owner, "Tosser", Tosser::None, comment, Table, nullptr);
        } else if (!ParseKeywordEnum(Owner, "Tosser", ConvertType::Tosser, value, comment, Table)) {
            RejectEnumLine(line, "Tosser", value);
        }
    } else if (keyword == "TOSSEROS") {
        if (!ParseKeywordEnum(Owner, "TosserOS", ConvertType::OS, value, comment, Table))
            RejectEnumLine(line, "TosserOS", value);
    } else if (keyword == "WRITEDIRECTORY" || keyword == "NEWAREADIRECTORY") {
        // The directory is stored as it was given: it is neither joined to another path nor
        // created here.
        SplitConfigValue(value, comment, false, true, false);
        SetKeywordString(Owner, keyword == "WRITEDIRECTORY" ? "WriteDirectory" : "NewAreaDirectory", value, comment,
                         Table, nullptr);
    } else {
        // Takes every remaining line, the section's Directory among them, and leaves unknown
        // keywords to the base class.
        tAbsSection_Directory::ParseLine(line);
        // Until lines of their own set them, both follow the section's Directory.
        if (Table.Rows[3].IsDefault) WriteDirectory = Directory;
        // With Directory "/pt" the two become "/pt" and "/pt/newareas". Only the fields are
        // assigned and the rows stay default, so a later Directory line moves them again, while a
        // line of their own wins whether it comes before or after Directory. An empty Directory
        // gives an empty path and not a relative "newareas".
        if (Table.Rows[4].IsDefault) NewAreaDirectory = Directory.empty() ? "" : JoinPath(Directory, "newareas");
    }
}

void tMainConfig_PassthroughTossing::Write(tConfigOut &file) {
    tAbsSection_Directory::Write(file);
    WriteKeywordEnum(Owner, "Tosser", ConvertType::Tosser, file, Table);
    WriteKeywordEnum(Owner, "TosserOS", ConvertType::OS, file, Table);
    WriteKeywordInt(Owner, "Point", file, Table);
    WriteKeywordString(Owner, "WriteDirectory", file, Table);
    WriteKeywordString(Owner, "NewAreaDirectory", file, Table);
}

}  // namespace korvalin
