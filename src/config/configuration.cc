/*
 * Builds the configuration of a run and takes it down again. Init reads korvalin.cfg once, cuts it
 * into one line range per section and feeds each range to its section object; log, routing files,
 * users, divisions and zones are set up in between, in an order where later steps use what earlier
 * ones left. ModelEnv shares plain pointers to parts this object owns, so their order of creation
 * and release matters. MainConfigText turns the sections back into text, and Complete decides
 * whether users and areas get their closing call at the end.
 */
#include "config/configuration.h"

#include "config/area_list.h"
#include "config/config_text.h"
#include "config/divisions.h"
#include "config/eof_marks.h"
#include "config/fix_change.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/atomic_file.h"
#include "foundation/compress.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/procs.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// The position is the section's number. ResetSection and CreateSection switch on it and
// MainConfigText writes in this order, so a name moved here must move there too. Slot 0 stays
// empty because FindSectionIndex returns 0 for an unknown name.
const char *const kSectionNames[kConfigSections + 1] = {
    "",          "Logging",  "Directories", "Address", "Areafix-Names", "Filefix-Names", "Korvalin-Names",
    "Fix",       "Misc",     "Linux",       "DefaultFileAreaSettings",  "DefaultMailAreaSettings",
    "NewMailAreaSettings",   "NewFileAreaSettings", "FilesBBS", "Kill", "PassThroughTossing", "Ticker",
    "BinkD",     "FastLst",  "Golded",      "Hpt",     "Ifcico",        "Itrack",        "Squish",
    "Xenia"};

constexpr const char *kCrLfEnd = "\r\n";

// The lines of a text file: CR LF, LF and a lone CR end a line (^Z bytes are resolved before).
std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    // Tells an unfinished last line from the empty rest behind a final line end: "a\nb" and
    // "a\nb\n" both give two lines.
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            pending = false;
            // The LF of a CR LF pair is skipped, or each such line would be followed by an empty
            // one.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        line += c;
        pending = true;
    }
    if (pending) lines.push_back(line);
    return lines;
}

// How a line of korvalin.cfg opens a section: its name and header comment.
bool ParseSectionHeader(const std::string &raw, std::string &name, std::string &extra) {
    const std::string t = TrimStr(raw);
    const std::size_t open = t.find('[');
    // The first "[" anywhere in the line counts, not only one at its start.
    if (open == std::string::npos) return false;
    const std::size_t semi = t.find(';');
    const std::size_t close = t.find(']', open + 1);
    if (close != std::string::npos) {
        // A ";" before the "]" means the bracket belongs to a comment: "; [Misc]" opens nothing,
        // while "[Misc] ;mine" gives the name "Misc" and the header comment "mine".
        if (semi != std::string::npos && semi < close) return false;
        name = t.substr(open + 1, close - open - 1);
    } else {
        // Without a "]" the name ends at the first blank: "[Misc x" gives "Misc". When the "["
        // comes only in a later word, the name stays empty and matches no section.
        const std::size_t blank = t.find(' ');
        const std::string first = t.substr(0, blank);
        if (first.find(';') != std::string::npos) return false;
        const std::size_t bracket = first.find('[');
        name = bracket == std::string::npos ? std::string() : first.substr(bracket + 1);
    }
    extra = semi == std::string::npos ? std::string() : t.substr(semi + 1);
    return true;
}

}  // namespace

std::string ProgramIdentity() { return "Korvalin/LNX v0.08.433a"; }

// ---- [Address] ----

tMainConfig_OwnAKAs::tMainConfig_OwnAKAs(std::string name, tRunTimeInfo &owner, tOwnAKAs &akas)
    : tABSSection(std::move(name), owner), AKAs(akas) {}

void tMainConfig_OwnAKAs::ParseLine(const std::string &line) {
    if (AKAs.ParseAddressLine(line)) return;
    // CheckOwnAddresses needs this count to tell refused addresses from a section that has none.
    ++Rejected;
    std::string value = line, rest;
    SplitConfigValue(value, rest, true, true, false);
    Report(Texts(Owner).InvalidOwnAddress(value));
}

void tMainConfig_OwnAKAs::Write(tConfigOut &file) {
    tABSSection::Write(file);
    // The address list has comments of its own, because ParseLine hands it each line first; they
    // follow those of the section.
    for (const std::string &comment : AKAs.Comments) file.WriteLine(";" + comment);
    std::string lines;
    AKAs.WriteAddressLines(lines);
    // The address list delivers one text with line ends in it. It is split again so that the line
    // end is chosen in one place, when the whole file is joined.
    for (const std::string &line : SplitLines(lines)) file.WriteLine(line);
}

// ---- tConfiguration ----

tConfiguration &tConfiguration::Create(tRunTimeInfo &owner, tRouteFilesStatus *routeStatus) {
    // The owner gets the object before Init runs, so code that knows only the owner can reach the
    // configuration during the start. If Init throws, the owner still holds the half-built object,
    // with Complete unset.
    owner.Config = std::make_unique<tConfiguration>(owner);
    tConfiguration &config = *owner.Config;
    config.ModelEnv.RouteStatus = routeStatus;
    config.Init();
    return config;
}

tConfiguration::tConfiguration(tRunTimeInfo &owner) : Owner(owner) {
    for (int i = 1; i <= kConfigSections; ++i) SectionTable[i].Name = kSectionNames[i];
    ModelEnv.Owner = &owner;
}

tConfiguration::~tConfiguration() { Destroy(); }

// Takes the parts down largely in reverse of Init: the users end while the areas exist, and the
// areas while sections 1 to 14 and the own addresses exist. A second run, such as the destructor's
// after Discard, finds the pointers empty and has nothing to release.
void tConfiguration::Destroy() {
    // Only a complete configuration writes its files: after a fatal end during the construction
    // nothing may be written back.
    for (int i = kConfigSections; i >= 15; --i) ResetSection(i);
    // Both FixChange objects go while the users and both area lists are still there.
    if (FileAreaData) FileAreaData->FixChange.reset();
    if (MailAreaData) MailAreaData->FixChange.reset();
    if (Users) {
        if (Complete) Users->Done();
        Users.reset();
        ModelEnv.Users = nullptr;
    }
    if (FileAreaData) {
        if (Complete) FileAreaData->Done();
        FileAreaData.reset();
        ModelEnv.FileData = nullptr;
    }
    if (MailAreaData) {
        if (Complete) MailAreaData->Done();
        MailAreaData.reset();
        ModelEnv.MailData = nullptr;
    }
    for (int i = 14; i >= 1; --i) ResetSection(i);
    OwnAKAs.reset();
    ModelEnv.OwnAKAs = nullptr;
    HeaderLines.clear();
    AKAs.reset();
    // The bulk memory goes last. Texts and link states of the areas lie in its blocks, and their
    // allocators ask the arena on release whether a piece belongs to it.
    ModelEnv.Bulk = nullptr;
    Bulk.reset();
}

void tConfiguration::Discard() {
    // Cleared first, so that Destroy releases users and areas without calling their Done.
    Complete = false;
    Destroy();
}

void tConfiguration::ResetSection(int i) {
    // The table only borrows the section, so its pointer is cleared before the owning one lets the
    // object go.
    SectionTable[i].Section = nullptr;
    switch (i) {
    case 1: Logging.reset(); break;
    case 2: Directories.reset(); break;
    case 3: Address.reset(); break;
    case 4: AreafixNames.reset(); break;
    case 5: FilefixNames.reset(); break;
    case 6: KorvalinNames.reset(); break;
    case 7: Fix.reset(); break;
    case 8: Misc.reset(); break;
    case 9: Linux.reset(); break;
    case 10: DefaultFileAreaSettings.reset(); break;
    case 11: DefaultMailAreaSettings.reset(); break;
    case 12: NewMailAreaSettings.reset(); break;
    case 13: NewFileAreaSettings.reset(); break;
    case 14: FilesBBS.reset(); break;
    case 15: Kill.reset(); break;
    case 16: PassThroughTossing.reset(); break;
    case 17: Ticker.reset(); break;
    case 18: BinkD.reset(); break;
    case 19: FastLst.reset(); break;
    case 20: Golded.reset(); break;
    case 21: Hpt.reset(); break;
    case 22: Ifcico.reset(); break;
    case 23: Itrack.reset(); break;
    case 24: Squish.reset(); break;
    case 25: Xenia.reset(); break;
    default: break;
    }
}

// Letter case does not matter: "[Misc]" finds its row although Init has put the table names in
// capitals.
int tConfiguration::FindSectionIndex(const std::string &name) const {
    for (int i = 1; i <= kConfigSections; ++i)
        if (SameTextA(SectionTable[i].Name, name)) return i;
    return 0;
}

void tConfiguration::Init_ID() {
    if (Owner.Lang) {
        Owner.Lang->ErrorFileName = Platform().ProgramPath();
        Owner.Lang->ErrorRoutine = "Init_ID";
    }
    Owner.OS = OSType::Running;
    VersionText = ProgramIdentity();
    PIDText = VersionText;
    if (Owner.Lang) Owner.Lang->CreatorId = VersionText;
}

void tConfiguration::ReadMainConfig() {
    for (int i = 1; i <= kConfigSections; ++i) {
        SectionTable[i].FirstLine = SectionTable[i].LastLine = 0;
        SectionTable[i].Extra.clear();
    }
    // No line of [Directories] has been fed yet, so this is the directory the section starts out
    // with. A line in the file cannot change where the file itself is read from.
    const std::string name = JoinPath(Directories->Korvalin, "korvalin.cfg");
    MainFileName = name;
    if (Owner.Lang) Owner.Lang->ErrorFileName = name;
    std::string text;
    const int code = ReadWholeFile(name, text);
    if (code != 0) {
        // No log exists at this point, so the reason is left with the owner before the start ends.
        Owner.SetInformation(Texts(Owner).FileOpenError(code));
        throw tFatalEnd(100);
    }
    std::vector<int32_t> strayLines;
    // This must come before the split, since SplitLines would take a ^Z for an ordinary character
    // of the line.
    ResolveEofMarks(text, strayLines);
    for (int32_t line : strayLines) ReportError(Owner, Texts(Owner).StrayEofMark(name, line));
    MainLines = SplitLines(text);
    int current = 0;         // the known section whose lines follow, 0 none
    bool inHeader = true;    // lines belong to the header lines
    auto closeRange = [&](int lastLine) {
        if (current == 0) return;
        tConfigSectionEntry &row = SectionTable[current];
        if (lastLine < row.FirstLine) row.FirstLine = row.LastLine = 0;
        else row.LastLine = lastLine;
        current = 0;
    };
    for (int n = 1; n <= static_cast<int>(MainLines.size()); ++n) {
        const std::string &line = MainLines[n - 1];
        std::string sectionName, extra;
        if (ParseSectionHeader(line, sectionName, extra)) {
            closeRange(n - 1);
            const int index = FindSectionIndex(sectionName);
            if (index != 0) {
                // A section given twice: the later occurrence replaces the earlier one.
                current = index;
                inHeader = false;
                SectionTable[index].FirstLine = n + 1;
                SectionTable[index].LastLine = 0;
                // A later header without a comment leaves the comment of an earlier one in place.
                if (!extra.empty()) SectionTable[index].Extra = Cut255(extra);
                continue;
            }
            // Kept with the header lines; a misspelt name must not go unnoticed all the same.
            ReportError(Owner, Texts(Owner).FileLinePrefix(name, n) + Texts(Owner).UnknownSection(sectionName));
            // The unknown header and the lines after it, up to the next known section, join the
            // header lines, so MainConfigText puts them before the first section.
            inHeader = true;
        }
        if (inHeader) HeaderLines.push_back(line);
    }
    // No header follows the last section, so its range is closed at the end of the file.
    closeRange(static_cast<int>(MainLines.size()));
}

void tConfiguration::FeedSectionLines(int i) {
    const tConfigSectionEntry &row = SectionTable[i];
    if (row.FirstLine == 0 || !row.Section) return;
    for (int n = row.FirstLine; n <= row.LastLine && n <= static_cast<int>(MainLines.size()); ++n) {
        // Set while the line is parsed, so that SourcePrefix can name file and line in a report.
        // It goes back to 0 after the loop, and the prefix is empty from then on.
        SourceLine = n;
        row.Section->ParseLine(MainLines[n - 1]);
    }
    SourceLine = 0;
}

std::string tConfiguration::SourcePrefix() const {
    return SourceLine == 0 ? std::string() : Texts(Owner).FileLinePrefix(MainFileName, SourceLine);
}

void tConfiguration::ReleaseHeldReports() {
    HoldingReports = false;
    std::vector<std::string> held;
    // The list is emptied before the first text goes out, so the loop works on its own list
    // whatever is added to HeldReports meanwhile.
    held.swap(HeldReports);
    for (const std::string &text : held) {
        // Without an open log the console is the only place left; Init relies on this when the log
        // fails to open.
        if (Owner.Log && Owner.Log->IsOpen()) Owner.Log->Log(tLog::LevelError, text);
        else ConsoleWriteLine(text);
    }
}

void tConfiguration::InitSection(int i) {
    if (Owner.Procs) Owner.Procs->Enter("Initialisierung " + UpperStr(SectionTable[i].Name));
    FeedSectionLines(i);
    if (Owner.Procs) Owner.Procs->Leave();
}

// Sections 1 and 2 fall through to the default: Init makes them itself, because the path of
// korvalin.cfg comes from Directories and the log must be open before the other sections are read.
void tConfiguration::CreateSection(int i) {
    const std::string name = SectionTable[i].Name;
    tAreaDataInfo *mail = MailAreaData.get();
    tAreaDataInfo *file = FileAreaData.get();
    tABSSection *section = nullptr;
    switch (i) {
    case 3: section = (Address = std::make_unique<tMainConfig_OwnAKAs>(name, Owner, *OwnAKAs)).get(); break;
    case 4: section = (AreafixNames = std::make_unique<tMainConfig_FixNames>(name, Owner)).get(); break;
    case 5: section = (FilefixNames = std::make_unique<tMainConfig_FixNames>(name, Owner)).get(); break;
    case 6: section = (KorvalinNames = std::make_unique<tMainConfig_FixNames>(name, Owner)).get(); break;
    case 7: section = (Fix = std::make_unique<tMainConfig_Fix>(name, Owner)).get(); break;
    case 8: section = (Misc = std::make_unique<tMainConfig_Misc>(name, Owner)).get(); break;
    case 9: section = (Linux = std::make_unique<tMainConfig_Linux>(name, Owner)).get(); break;
    case 10:
        section = (DefaultFileAreaSettings = std::make_unique<tMainConfig_DefaultFileAreaSettings>(name, Owner, file))
                      .get();
        break;
    case 11:
        section = (DefaultMailAreaSettings = std::make_unique<tMainConfig_DefaultMailAreaSettings>(name, Owner, mail))
                      .get();
        break;
    case 12:
        // The settings for new areas get a pointer to the default settings, so sections 10 and 11
        // must exist before 12 and 13. Creating them in ascending order sees to that, and Destroy
        // releases them in descending order.
        section = (NewMailAreaSettings = std::make_unique<tMainConfig_NewMailAreaSettings>(
                       name, Owner, mail, DefaultMailAreaSettings.get()))
                      .get();
        break;
    case 13:
        section = (NewFileAreaSettings = std::make_unique<tMainConfig_NewFileAreaSettings>(
                       name, Owner, file, DefaultFileAreaSettings.get()))
                      .get();
        break;
    case 14: section = (FilesBBS = std::make_unique<tMainConfig_FilesBBS>(name, Owner)).get(); break;
    case 15: section = (Kill = std::make_unique<tMainConfig_Kill>(name, Owner, mail)).get(); break;
    case 16:
        section = (PassThroughTossing = std::make_unique<tMainConfig_PassthroughTossing>(name, Owner)).get();
        break;
    case 17: section = (Ticker = std::make_unique<tMainConfig_Ticker>(name, Owner)).get(); break;
    case 18: section = (BinkD = std::make_unique<tMainConfig_BinkD>(name, Owner)).get(); break;
    case 19: section = (FastLst = std::make_unique<tMainConfig_FastLst>(name, Owner)).get(); break;
    case 20: section = (Golded = std::make_unique<tMainConfig_GoldEd>(name, Owner)).get(); break;
    case 21: section = (Hpt = std::make_unique<tMainConfig_HPT>(name, Owner)).get(); break;
    case 22: section = (Ifcico = std::make_unique<tMainConfig_ifcico>(name, Owner)).get(); break;
    case 23: section = (Itrack = std::make_unique<tMainConfig_ITrack>(name, Owner)).get(); break;
    case 24: section = (Squish = std::make_unique<tMainConfig_Squish>(name, Owner)).get(); break;
    case 25: section = (Xenia = std::make_unique<tMainConfig_Xenia>(name, Owner)).get(); break;
    default: return;
    }
    // The row must point to the section before InitSection runs, because FeedSectionLines reaches
    // it through the row.
    SectionTable[i].Section = section;
    if (!SectionTable[i].Extra.empty()) section->SetExtra(SectionTable[i].Extra);
    InitSection(i);
}

void tConfiguration::CreateEarlySections() {
    for (int i = 3; i <= 14; ++i) {
        CreateSection(i);
        // The addresses are checked as soon as [Address] has been read, before another section is
        // made.
        if (i == 3) CheckOwnAddresses();
    }
}

void tConfiguration::CheckOwnAddresses() {
    // Both conditions must hold to end the start. Two refused lines beside one good address are
    // only reported, and a file without address lines passes here.
    if (Address->Rejected == 0 || OwnAKAs->FirstOwnAKA() != 0) return;
    // Running on without an own address only produces internal errors further on.
    if (Owner.Log) Owner.Log->Log(tLog::LevelError, Texts(Owner).NoOwnAddressLeft());
    throw tFatalEnd(100);
}

void tConfiguration::CheckConfigDirectory() {
    const std::string &dir = Directories->Config;
    // When a line of the file set the directory, the report names that line; otherwise the prefix
    // is empty.
    const std::string where =
        Directories->ConfigLine != 0 ? Texts(Owner).FileLinePrefix(MainFileName, Directories->ConfigLine) : "";
    tFileInfo info;
    if (Platform().Stat(dir, info) != 0 || info.Kind != tFileKind::Directory) {
        ReportError(Owner, where + Texts(Owner).ConfigDirMissing(dir));
        // One report is enough: the routing file would be missing for the same reason.
        return;
    }
    const std::string routing = JoinPath(dir, "mailrout.cfg");
    if (Platform().Stat(routing, info) != 0) ReportError(Owner, where + Texts(Owner).RouteFileMissing(routing));
}

void tConfiguration::CreateLateSections() {
    for (int i = 15; i <= kConfigSections; ++i) CreateSection(i);
}

// Needs sections 8 and 10 to 13, which it uses without a test, so it follows CreateEarlySections.
// It comes before the routing files are read, because the area lists work with this environment.
void tConfiguration::FillModelEnv() {
    tModelEnv &env = ModelEnv;
    const tMainConfig_DefaultMailAreaSettings &dm = *DefaultMailAreaSettings;
    const tMainConfig_DefaultFileAreaSettings &df = *DefaultFileAreaSettings;
    env.DefaultMail = {dm.Days, dm.Max, dm.Skip, static_cast<char>(dm.Storage), dm.DefaultLinkState};
    // The file settings supply no skip count or storage kind here; the fixed 0 and 'F' fill those
    // places, and likewise for new file areas below.
    env.DefaultFile = {df.Days, df.Max, 0, 'F', df.DefaultLinkState};
    const tMainConfig_NewMailAreaSettings &nm = *NewMailAreaSettings;
    const tMainConfig_NewFileAreaSettings &nf = *NewFileAreaSettings;
    env.NewMail = {nm.Path, nm.CorrectPath, nm.Days, nm.Max, nm.Skip, static_cast<char>(nm.Storage)};
    env.NewFile = {nf.Path, nf.CorrectPath, nf.Days, nf.Max, 0, 'F'};
    env.MiscPacker = static_cast<char>(Misc->Packer);
    env.MiscMaxMsgSize = Misc->MaxMsgSize;
    env.SysopName = Misc->SysopName;
    env.ConfigDir = Directories->Config;
    env.WorkDir = Directories->Work;
}

void tConfiguration::Init() {
    Init_ID();
    if (Owner.Lang) Owner.Lang->ProgramId = VersionText;
    ConsoleWriteLine(VersionText);
    ConsoleWriteLine(Texts(Owner).InitStarted());

    AKAs = std::make_unique<tAKAs>();
    ModelEnv.AKAs = AKAs.get();
    Bulk = std::make_unique<tBulkArena>();
    ModelEnv.Bulk = Bulk.get();
    ModelEnv.Lang = Owner.Lang.get();
    FileAreaData = std::make_unique<tFileAreaDataInfo>(ModelEnv);
    MailAreaData = std::make_unique<tMailAreaDataInfo>(ModelEnv);
    ModelEnv.FileData = FileAreaData.get();
    ModelEnv.MailData = MailAreaData.get();
    HeaderLines.clear();
    SetMainZone(0);

    Directories = std::make_unique<tMainConfig_Directories>("Directories", Owner);
    Logging = std::make_unique<tMainConfig_Logging>("Logging", Owner);
    SectionTable[2].Section = Directories.get();
    SectionTable[1].Section = Logging.get();
    // CreateSection hands these capital names to the sections it makes, whereas Directories and
    // Logging were given theirs in mixed case above.
    for (int i = 1; i <= kConfigSections; ++i) SectionTable[i].Name = UpperStr(SectionTable[i].Name);

    // Until the log exists, reports wait for it: under cron only the log is read.
    HoldingReports = true;
    ReadMainConfig();

    if (!SectionTable[1].Extra.empty()) Logging->SetExtra(SectionTable[1].Extra);
    // Logging is fed ahead of the other sections, because opening the log needs its File and
    // Style.
    FeedSectionLines(1);

    Owner.Log = std::make_unique<tLog>();
    if (!Owner.Log->Open(Logging->File, "KoVa", static_cast<uint8_t>(Logging->Style))) {
        Owner.SetInformation(Texts(Owner).LogStartFailed());
        // The log that did not open is dropped first, so that the held reports go to the console.
        Owner.Log.reset();
        ReleaseHeldReports();
        throw tFatalEnd(100);
    }
    ModelEnv.Log = Owner.Log.get();
    if (Owner.Lang) Owner.Log->WriteText(tLog::LevelInfo, Owner.Lang->LogStarted());
    ReleaseHeldReports();

    // Procs needs both the log and the language texts. Without a language object it stays empty,
    // which is why its uses are guarded.
    if (Owner.Lang) {
        Owner.Procs = std::make_unique<tProcs>(*Owner.Log, *Owner.Lang);
        ModelEnv.Procs = Owner.Procs.get();
        Owner.Procs->Enter("Init");
        Owner.Procs->ForceLog();
    }

    if (!SectionTable[2].Extra.empty()) Directories->SetExtra(SectionTable[2].Extra);
    // From here on Config, Data and Work have the values of the file, which the paths below are
    // built from.
    FeedSectionLines(2);

    // The address list must exist before the early sections, since [Address] is built around a
    // reference to it.
    OwnAKAs = std::make_unique<tOwnAKAs>(ModelEnv);
    ModelEnv.OwnAKAs = OwnAKAs.get();
    CreateEarlySections();
    FillModelEnv();

    const std::string osWord = Converter(Owner).OSToStr(Owner.OS);
    Owner.Compress = std::make_unique<tCompress>(JoinPath(Directories->Config, "compress.cfg"),
                                                 JoinPath(Directories->Data, "compress.bin"), osWord);

    const std::string &configDir = Directories->Config;
    CheckConfigDirectory();
    // The areas are read before the users, and ModelEnv.Users is still empty during both reads.
    MailAreaData->ReadRouteFile(JoinPath(configDir, "mailrout.cfg"));
    FileAreaData->ReadRouteFile(JoinPath(configDir, "filerout.cfg"));
    Users = std::make_unique<tUsers>(ModelEnv, JoinPath(configDir, "users.cfg"));
    ModelEnv.Users = Users.get();
    // The second step of the areas waits until ModelEnv.Users is set.
    MailAreaData->Areas->Init2();
    FileAreaData->Areas->Init2();
    MailAreaData->Divisions->Init(JoinPath(configDir, "maildivs.cfg"));
    FileAreaData->Divisions->Init(JoinPath(configDir, "filedivs.cfg"));
    OwnAKAs->ReadZonesCfg(JoinPath(configDir, "zones.cfg"));
    Users->Init_MailFile();

    // These sections come after areas, users, divisions and zones have been loaded, and Destroy
    // releases them before any of those.
    CreateLateSections();

    Directories->EnsureDirectories();
    Ticker->EnsureDirectories();
    NewMailAreaSettings->EnsureDirectory();
    NewFileAreaSettings->EnsureDirectory();
    // Taken again, so that the model has both directories as they stand after EnsureDirectories.
    ModelEnv.WorkDir = Directories->Work;
    ModelEnv.ConfigDir = Directories->Config;

    MainLines.clear();
    // clear alone would keep the capacity; the lines are not needed once the sections have been
    // fed.
    MainLines.shrink_to_fit();
    if (Owner.Procs) Owner.Procs->Leave();
    // Set as the very last step: an exception anywhere above leaves it false, and Destroy then
    // skips the Done calls.
    Complete = true;
}

std::string tConfiguration::MainConfigText() {
    tConfigOut out;
    // Every section starts with an empty line of its own; an empty last header line would come
    // back as one more header line in every run.
    std::size_t count = HeaderLines.size();
    // Header lines "x" and "" go out as "x" alone. The empty line of the first section brings the
    // "" back at the next read, so there are two header lines again, not three.
    if (count > 0 && HeaderLines[count - 1].empty()) --count;
    for (std::size_t i = 0; i < count; ++i) out.WriteLine(HeaderLines[i]);
    // Sections come out in table order, whatever their order in the file read, and one the file
    // did not have is written as well, because its object exists all the same.
    for (int i = 1; i <= kConfigSections; ++i)
        if (SectionTable[i].Section) SectionTable[i].Section->Write(out);
    return out.Text(kCrLfEnd);
}

void tConfiguration::ExportData_File() {
    if (Owner.Procs) Owner.Procs->Enter("Config.ExportData_File");
    // The export goes to the work directory under the same file name, built from the sections as
    // they are now.
    const std::string name = JoinPath(Directories->Work, "korvalin.cfg");
    const int code = WriteFileAtomically(name, MainConfigText());
    // A failed write is reported and the export goes on with areas and zones.
    if (code != 0) ReportError(Owner, Texts(Owner).CreateError(name, code));
    if (FileAreaData) FileAreaData->ExportData_File();
    if (MailAreaData) MailAreaData->ExportData_File();
    if (OwnAKAs) OwnAKAs->WriteZonesCfg(JoinPath(Directories->Work, "zones.cfg"));
    if (Owner.Procs) Owner.Procs->Leave();
}

}  // namespace korvalin
