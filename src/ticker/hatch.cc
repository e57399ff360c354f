#include "ticker/hatch.h"

#include <algorithm>

#include "config/area.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/compress.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "ticker/dravo_tic.h"
#include "ticker/file_id_diz.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"

namespace korvalin {

namespace {

std::string DirOf(const std::string &path) { return WithoutTrailingSlash(ExtractDir(path)); }

// A description line from an archive or a description file: a control character inside it would
// cut the TIC it travels in short (^Z) or end its line, so it becomes a blank.
std::string CleanOutsideLine(const std::string &line) {
    std::string out = CutStr(TrimTrailing(line));
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return out;
}

tFileArea *FileAreaByTag(tRunTimeInfo &context, const std::string &tag) {
    tAreas &areas = *context.Config->FileAreaData->Areas;
    tArea *previous = areas.Current;
    tArea *area = areas.FindByTag(tag) ? areas.Current : nullptr;
    areas.Current = previous;
    return dynamic_cast<tFileArea *>(area);
}

// The area a hatch goes into, or null after saying why there is none. An area read without a path
// stays in the routing file but holds no files: an empty path would put the file wherever the run
// happens to stand.
tFileArea *HatchTarget(tRunTimeInfo &context, const std::string &tag) {
    tFileArea *area = FileAreaByTag(context, tag);
    if (area == nullptr) {
        TicLog(context, '!', context.Lang->AreaNotFound(tag));
    } else if (!area->HasPath()) {
        TicLog(context, '!', context.Lang->AreaWithoutPathTakesNoFile(tag));
        return nullptr;
    }
    return area;
}

std::string AkaText(tRunTimeInfo &context, int32_t id) {
    tAKAs &akas = *context.Config->AKAs;
    akas.PushCurrent();
    std::string text = akas.GetByID(id) ? AddrToStr(akas.Current->Addr.Addr) : std::string();
    akas.PopCurrent();
    return text;
}

std::string CurrentDir() {
    std::string dir;
    if (Platform().GetCurrentDir(dir) != 0) dir.clear();
    return dir;
}

// Makes the directory that was current at its creation current again.
class tDirRestore {
public:
    tDirRestore() : Dir(CurrentDir()) {}
    ~tDirRestore() {
        if (!Dir.empty()) Platform().SetCurrentDir(Dir);
    }
    tDirRestore(const tDirRestore &) = delete;
    tDirRestore &operator=(const tDirRestore &) = delete;
    const std::string Dir;
};

bool IsAllowedShortChar(unsigned char c) {
    c = UpCaseUmlaut(c);
    return c == '-' || c == '_' || c == '~' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// ---- Short names ----

std::string ShortNameFor(tRunTimeInfo &context, const std::string &path) {
    std::string name;
    for (char c : UpperStr(ExtractName(path))) {
        switch (static_cast<unsigned char>(c)) {
            case 0xE1: c = 's'; break;
            case 0x84: c = 'a'; break;
            case 0x94: c = 'o'; break;
            case 0x81: c = 'u'; break;
            default: break;
        }
        // A TIC's File line and a FILES.BBS entry end the name at a blank: with one inside it, or
        // a control character, no reader of them would read the name back; nor a list that
        // continues descriptions with "+" an entry whose name begins with one.
        if (static_cast<unsigned char>(c) > ' ' && !(c == '+' && name.empty())) name += c;
    }
    std::size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (ext.empty()) {
        ext = "UNK";
    } else if (ext.size() > 3) {
        std::string archived;
        if (context.Compress) {
            std::string archiver = context.Compress->ArchiverName(path);
            if (!archiver.empty()) archived = context.Compress->Extension(archiver);
        }
        ext = !archived.empty() ? archived : ext.substr(0, 3);
    }
    if (base.size() > 8) {
        std::string kept;
        for (char c : base)
            if (IsAllowedShortChar(static_cast<unsigned char>(c))) kept += c;
        base = kept.substr(0, std::min<std::size_t>(kept.size(), 8));
    }
    return base + "." + ext;
}

void MakeShortName(tTic &tic, std::string &path) {
    tRunTimeInfo &context = tic.Context;
    const std::string own = ExtractName(path);
    const std::string shortName = ShortNameFor(context, path);
    if (shortName == UpperStr(own)) {
        tic.File = own;
        return;
    }
    // The short name is given in the file's own directory, so a hatch that ends early leaves the
    // file where the operator put it.
    std::string target = JoinPath(DirOf(ExpandPath(path)), shortName);
    int rc = MoveFileRetry(false, target, path);
    if (rc != 0) {
        if (context.Lang) TicLog(context, '!', context.Lang->RenameError(path, target, rc));
        tic.File = own;
        return;
    }
    if (tic.Fullname.empty()) tic.Fullname = own;
    tic.File = ExtractName(target);
    path = ExpandPath(target);
}

// ---- The hatch ----

tHatch::tHatch(tDravoTic &engine) : Engine(engine), Context(engine.Context) {}

tHatch::~tHatch() = default;

void tHatch::DoHatch(const std::string &fileName, const std::string &areaTag, const std::string &replaces,
                     const std::string &description, const std::string &descriptionFile) {
    Hatch(fileName, areaTag, replaces, description, descriptionFile, 1);
    CommitHatches(fileName);
}

void tHatch::MultiFileHatch(const std::string &mask, const std::string &areaTag, const std::string &description,
                            const std::string &descriptionFile) {
    tTicTrace trace(Context, "MultiFileHatch");
    const tKvl_Lang &lang = *Context.Lang;
    std::string dir = ExtractDir(mask);
    const std::string pattern = ExtractName(mask);
    if (pattern.empty()) {
        TicLog(Context, ' ', lang.HatchNoMatchingFiles());
        return;
    }
    tDirRestore restore;
    // The description file is named relative to the directory the command started in.
    const std::string descPath = descriptionFile.empty() ? std::string() : ExpandPath(descriptionFile);
    if (dir.empty() && FindFiles(restore.Dir, pattern).empty()) {
        tFileArea *area = HatchTarget(Context, areaTag);
        if (area == nullptr) return;
        dir = area->Path;
    }
    dir = dir.empty() ? restore.Dir : WithoutTrailingSlash(ExpandPath(dir));
    int rc = Platform().SetCurrentDir(dir);
    if (rc != 0) {
        TicLog(Context, '!', lang.ChDirError(dir, rc));
        return;
    }
    std::vector<tDirEntry> matches = FindFiles(dir, pattern);
    if (matches.empty()) TicLog(Context, ' ', lang.HatchNoMatchingFiles());
    // The log of a batch is written with the batch.
    tLogHold logHold(Context.Log.get());
    LogHold = &logHold;
    for (const tDirEntry &entry : matches) {
        // A stop asked for by a signal ends the run between two files, never inside a hatch; a
        // failing system ends it where it failed.
        if (StopRequested() || Engine.Halted()) break;
        if (SameTextA(entry.Name, "files.bbs")) continue;
        Hatch(entry.Name, areaTag, std::string(), description, descPath, 0);
        if (Batch.size() >= kTicBatch) CommitHatches(mask);
    }
    CommitHatches(mask);
    LogHold = nullptr;
}

void tHatch::Hatch(const std::string &fileName, const std::string &areaTag, const std::string &replaces,
                   const std::string &description, const std::string &descriptionFile, uint8_t single) {
    tTicTrace trace(Context, "Hatch");
    const tKvl_Lang &lang = *Context.Lang;
    TicLog(Context, ' ', lang.Arrow(fileName, areaTag));

    tFileArea *area = HatchTarget(Context, areaTag);
    if (area == nullptr) return;
    std::string areaDir = area->Path;
    int rc = EnsureDir(areaDir);
    if (rc != 0) {
        TicLog(Context, '!', lang.DirNotUsable(area->Path, rc));
        return;
    }
    areaDir = WithoutTrailingSlash(areaDir);
    if (LowerStr(ExtractName(fileName)) == "files.bbs") {
        TicLog(Context, '!', lang.FilesBbsNotHatchable());
        return;
    }

    auto ticOwned = std::make_unique<tTic>(Context, &Engine, Engine.OutBound, Engine.RunData);
    tTic &tic = *ticOwned;
    tic.AreaId = area->Id;
    tic.Area = area->Tag;
    tic.Areadesc = area->GetDescription();
    tic.Origin = AkaText(Context, area->GetAKA());

    // The file found without regard to letter case, and what the system knows of it: one look.
    std::string path;
    tFileInfo info;
    auto regularFile = [&](const std::string &name) {
        std::string found;
        if (!FindFileNoCase(name, found) || Platform().Stat(found, info) != 0 || info.Kind != tFileKind::File)
            return false;
        path = ExpandPath(found);
        return true;
    };
    std::string wanted;
    bool found = false;
    if (ExtractDir(fileName).empty()) {
        const std::string cwd = WithoutTrailingSlash(CurrentDir());
        wanted = JoinPath(areaDir, fileName);
        found = (LowerStr(cwd) != LowerStr(areaDir) && regularFile(JoinPath(cwd, fileName))) || regularFile(wanted);
    } else {
        wanted = ExpandPath(fileName);
        found = regularFile(wanted);
    }
    if (!found) {
        TicLog(Context, '!', lang.FileNotFound(wanted));
        return;
    }

    tic.Size = static_cast<int32_t>(info.Size);
    tic.File = ExtractName(path);
    tic.Fullname.clear();
    MakeShortName(tic, path);

    std::string desc = description;
    std::replace(desc.begin(), desc.end(), '_', ' ');
    // A new name leaves the file's time as it was.
    tic.Date = static_cast<int32_t>(FileTimeLocal(info.ModifiedUnix));
    tic.CRC = FileCRC32(path);

    const bool inArea = LowerStr(DirOf(path)) == LowerStr(areaDir);
    const bool noDescNoHatch = UpperStr(desc) == "NODESCNOHATCH";
    if (noDescNoHatch) desc.clear();

    tFilesBBS *list = Engine.FilesBBS != nullptr ? Engine.FilesBBS->GetFilesBBS(areaDir) : nullptr;
    const bool hadEntry = list != nullptr && list->HasEntry(tic.File);
    if (!FindDescription(tic, path, desc, descriptionFile, single != 0, inArea, hadEntry, areaDir)) return;

    if (noDescNoHatch && tic.Desc.empty()) {
        TicLog(Context, '!', lang.NoDescriptionForFile(tic.File));
        TicLog(Context, '!', lang.ThereforeNotHatched());
        return;
    }
    if (!inArea && Engine.SameFileInArea(tic)) {
        TicLog(Context, '!', lang.FileExistsInTargetArea() + " " + lang.ThereforeNotHatched());
        return;
    }

    tic.Replaces = replaces;
    std::vector<std::string> replaced;
    if (!replaces.empty()) {
        tTicTrace replacing(Context, "Process_Replaces");
        replaced = Engine.ReplaceMatches(*area, replaces);
    }
    // Before the file enters the area the journal knows what to forward should the run end
    // before the hatch is complete; the batch's commit makes it durable.
    Engine.RecordHatch(tic, areaDir);
    tHatched item;
    item.Tic = std::move(ticOwned);
    item.Path = path;
    item.AreaDir = areaDir;
    item.Area = area;
    item.InArea = inArea;
    item.KeepEntry = inArea && hadEntry && !tic.LDesc.empty();
    item.Replaced = std::move(replaced);
    Batch.push_back(std::move(item));
}

void tHatch::CommitHatches(const std::string &what) {
    if (Batch.empty()) return;
    const tDravoTic::tCommitted committed = Engine.Commit(
        Batch.size(), {Context.Config->Ticker->TicThru},
        [&](std::size_t i, std::string &dir) { return Place(Batch[i], dir); },
        std::string(kHatchLeftWaiting) + what);
    // The files the commit did not come to are where they were: nothing of them waits.
    for (std::size_t i = committed.Reached; i < Batch.size(); ++i) Engine.DropHatch(Batch[i].AreaDir, Batch[i].Tic->File);
    Batch.clear();
    if (LogHold != nullptr) LogHold->Flush();
}

tDravoTic::tPlacing tHatch::Place(tHatched &item, std::string &dir) {
    tTic &tic = *item.Tic;
    dir = item.AreaDir;
    if (!item.InArea) {
        const tDravoTic::tPlacing placing = MoveIntoArea(tic, item.Path, item.AreaDir, item.Replaced);
        // A file still where it was leaves nothing of the hatch waiting.
        if (placing == tDravoTic::tPlacing::Left) Engine.DropHatch(item.AreaDir, tic.File);
        if (placing != tDravoTic::tPlacing::Placed) return placing;
    }
    // The hatched file itself is never one of the files it replaces.
    if (!Engine.DeleteReplaced(*item.Area, item.Replaced, tic.File)) return tDravoTic::tPlacing::Failed;
    if (!Engine.CompleteHatch(tic, item.Path, item.KeepEntry)) return tDravoTic::tPlacing::Failed;
    return tDravoTic::tPlacing::Placed;
}

bool tHatch::FindDescription(tTic &tic, const std::string &path, const std::string &description,
                             const std::string &descriptionFile, bool single, bool inArea, bool hadEntry,
                             const std::string &areaDir) {
    tFilesBBS *list = Engine.FilesBBS != nullptr ? Engine.FilesBBS->GetFilesBBS(areaDir) : nullptr;
    // The archive is unpacked once at most, whichever rule asks for its FILE_ID.DIZ first.
    bool dizRead = false, haveDiz = false;
    std::vector<std::string> diz;
    auto fileIdDiz = [&]() {
        if (!dizRead) {
            dizRead = true;
            haveDiz = ReadFileIdDiz(Context, path, diz);
            for (std::string &line : diz) line = CleanOutsideLine(line);
        }
        return haveDiz;
    };

    if (!single) {
        if (inArea && hadEntry) list->GetDescription(tic.File, tic.LDesc);
        else if (fileIdDiz()) tic.LDesc = diz;
    }
    if (tic.LDesc.empty()) {
        if (description != ".") tic.Desc = description;
        if (!descriptionFile.empty() && FileExists(descriptionFile)) {
            std::vector<std::string> lines;
            int rc = ReadTextLines(descriptionFile, lines);
            if (rc != 0) {
                TicLog(Context, '!', Context.Lang->OpenError(descriptionFile, rc));
                return false;
            }
            for (const std::string &line : lines) tic.LDesc.push_back(CleanOutsideLine(line));
        }
        if (tic.LDesc.empty()) {
            if (inArea && hadEntry) list->GetDescription(tic.File, tic.LDesc);
            else if (fileIdDiz()) tic.LDesc = diz;
            else if (tic.Desc.empty() && hadEntry) list->GetDescription(tic.File, tic.LDesc);
        }
    }
    if (tic.Desc.empty() && !tic.LDesc.empty()) tic.Desc = TrimLeftStr(tic.LDesc.front());
    return true;
}

tDravoTic::tPlacing tHatch::MoveIntoArea(tTic &tic, std::string &path, const std::string &areaDir,
                                         const std::vector<std::string> &replaced) {
    const tKvl_Lang &lang = *Context.Lang;
    tFilesBBS *list = Engine.FilesBBS != nullptr ? Engine.FilesBBS->GetFilesBBS(areaDir) : nullptr;
    std::string existing = Engine.FindInDir(areaDir, tic.File);
    const bool existingReplaced =
        !existing.empty() && std::find(replaced.begin(), replaced.end(), ExtractName(existing)) != replaced.end();

    std::string target = JoinPath(areaDir, tic.File);
    int rc = 0;
    if (existingReplaced) {
        // The file it replaces gives up its name in one step: there is no moment without either.
        target = existing;
        rc = Engine.MoveTracked(true, target, path);
    } else {
        if (!existing.empty()) {
            const tDravoTic::tPlacing aside = Engine.StepAside(list, existing);
            if (aside != tDravoTic::tPlacing::Placed) return aside;
        }
        rc = Engine.MoveTracked(false, target, path);
    }
    if (rc != 0) {
        TicLog(Context, '!', lang.RenameError(path, target, rc));
        return LeftOrFailed(rc);
    }
    tic.File = ExtractName(target);
    path = ExpandPath(target);
    return tDravoTic::tPlacing::Placed;
}

}  // namespace korvalin
