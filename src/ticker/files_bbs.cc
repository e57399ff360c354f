#include "ticker/files_bbs.h"

#include <algorithm>

#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "ticker/files_bbs_text.h"

namespace korvalin {

namespace {

constexpr size_t kNameColumn = 13;
constexpr size_t kMaxText = 255;

bool StartsWith(const std::string &s, const std::string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The next blank-separated word of line from pos on; pos moves past it and the blanks after it.
std::string TakeWord(const std::string &line, size_t &pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(pos, end - pos);
    pos = end;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return word;
}

// "[" digits "]": a download counter.
bool IsCounterWord(const std::string &word, int32_t &counter) {
    if (word.size() < 3 || word.front() != '[' || word.back() != ']') return false;
    std::string digits = word.substr(1, word.size() - 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    counter = StrToLong(digits);
    return true;
}

bool IsLongNameWord(const std::string &word) { return UpperStr(word) == "LONGNAME:"; }

}  // namespace

bool IsFilesBBSListFile(const std::string &name) {
    const std::string upper = UpperStr(name);
    return upper == "FILES.BBS" || upper == "FILES.OLD" || upper == "FILES.TMP" || upper.rfind(".FILES.BBS.", 0) == 0;
}

bool TakeLongNameLine(std::vector<std::string> &lines, std::string &longName) {
    if (lines.empty()) return false;
    size_t pos = 0;
    if (!IsLongNameWord(TakeWord(lines.front(), pos))) return false;
    longName = TrimRightStr(lines.front().substr(pos));
    lines.erase(lines.begin());
    return true;
}

tFilesBBS::tFilesBBS(tLog &log, const tKvl_Lang &lang, std::string directory, int32_t style)
    : Directory_(std::move(directory)), Log(log), Lang(lang), Style_(style) {}

tFilesBBS::~tFilesBBS() = default;

std::unique_ptr<tFilesBBS> tFilesBBS::Create(tLog *log, const tKvl_Lang *lang, const std::string &directory,
                                             int32_t style) {
    if (log == nullptr || lang == nullptr) return nullptr;
    std::string dir = directory;
    int rc = EnsureDir(dir);
    if (rc != 0) {
        log->Log(tLog::LevelError, lang->DirNotUsable(directory, rc));
        return nullptr;
    }
    std::unique_ptr<tFilesBBS> list(new tFilesBBS(*log, *lang, CutStr(dir), style));
    list->Read();
    return list;
}

std::string tFilesBBS::Prefix() const { return Style_ == kFilesBBSStylePlus ? "+" : std::string(31, ' '); }

void tFilesBBS::Read() {
    std::string name;
    if (!FindFilesBBSName(Directory_, "files.bbs", name)) return;
    bool started = false;
    for (const std::string &line : ReadFilesBBSLines(name)) ParseLine(line, started);
}

void tFilesBBS::ParseLine(const std::string &line, bool &started) {
    const std::string prefix = Prefix();
    const bool startsEntry = !StartsWith(line, prefix) && line.find('.') != std::string::npos;
    if (!started && !startsEntry) return;  // a header, comments, blank lines
    started = true;
    if (!startsEntry) {
        std::string text = StartsWith(line, prefix) ? line.substr(prefix.size()) : line;
        // The latest entry is the last one inserted under its name; equal names keep their order.
        if (Latest != nullptr) Latest->Lines.push_back(CutStr(TrimRightStr(text)));
        return;
    }
    auto entry = std::make_unique<tFilesBBSEntry>();
    size_t pos = 0;
    entry->ShortName = CutStr(TakeWord(line, pos));
    size_t afterName = pos;
    int32_t counter = 0;
    if (IsCounterWord(TakeWord(line, pos), counter)) {
        entry->DownloadCounter = counter;
        afterName = pos;
    }
    pos = afterName;
    if (IsLongNameWord(TakeWord(line, pos))) {
        entry->LongName = CutStr(TrimRightStr(line.substr(pos)), kMaxText);
    } else {
        std::string rest = TrimRightStr(line.substr(afterName));
        if (!rest.empty()) entry->Lines.push_back(CutStr(rest));
    }
    Insert(std::move(entry));
}

void tFilesBBS::Insert(std::unique_ptr<tFilesBBSEntry> entry) {
    tFilesBBSEntry *raw = entry.get();
    if (!raw->LongName.empty()) ByLong.emplace(UpperStr(raw->LongName), raw);
    ByShort.emplace(UpperStr(raw->ShortName), std::move(entry));
    Latest = raw;
}

std::vector<tFilesBBSEntry *> tFilesBBS::ShortMatches(const std::string &name) const {
    std::vector<tFilesBBSEntry *> exact, other;
    auto range = ByShort.equal_range(UpperStr(name));
    for (auto it = range.first; it != range.second; ++it)
        (it->second->ShortName == name ? exact : other).push_back(it->second.get());
    if (!exact.empty() || other.empty()) return exact;
    // Two files whose names differ only in case are two files: an entry in another case stands for
    // the name only where it can be nobody else's -- the one such spelling in the list, and no
    // other file of the directory goes by it (a list a DOS BBS wrote in capitals, or a file system
    // that ignores case).
    for (const tFilesBBSEntry *entry : other)
        if (entry->ShortName != other.front()->ShortName) return {};
    return IsNoOtherFile(other.front()->ShortName, name) ? other : std::vector<tFilesBBSEntry *>{};
}

std::vector<tFilesBBSEntry *> tFilesBBS::Twins(const std::string &name) const {
    std::vector<tFilesBBSEntry *> twins;
    std::string spelling;
    bool stale = false;
    auto range = ByShort.equal_range(UpperStr(name));
    for (auto it = range.first; it != range.second; ++it) {
        tFilesBBSEntry *entry = it->second.get();
        if (entry->ShortName != name && entry->ShortName != spelling) {
            spelling = entry->ShortName;
            stale = IsNoOtherFile(spelling, name);
        }
        if (entry->ShortName == name || stale) twins.push_back(entry);
    }
    return twins;
}

bool tFilesBBS::IsNoOtherFile(const std::string &spelling, const std::string &name) const {
    tFileInfo own, named;
    if (Platform().Stat(JoinPath(Directory_, spelling), own) != 0) return true;
    return Platform().Stat(JoinPath(Directory_, name), named) == 0 && own.Device == named.Device &&
           own.Inode == named.Inode;
}

tFilesBBSEntry *tFilesBBS::LongMatch(const std::string &name) const {
    tFilesBBSEntry *exact = nullptr, *other = nullptr;
    bool oneSpelling = true;
    auto range = ByLong.equal_range(UpperStr(name));
    for (auto it = range.first; it != range.second; ++it) {
        tFilesBBSEntry *entry = it->second;
        if (entry->LongName == name) {
            if (exact == nullptr) exact = entry;
        } else if (other == nullptr) {
            other = entry;
        } else if (entry->LongName != other->LongName) {
            oneSpelling = false;
        }
    }
    if (exact != nullptr) return exact;
    return oneSpelling ? other : nullptr;
}

tFilesBBSEntry *tFilesBBS::Find(const std::string &name) const {
    std::vector<tFilesBBSEntry *> byShort = ShortMatches(name);
    return !byShort.empty() ? byShort.front() : LongMatch(name);
}

void tFilesBBS::Unindex(tFilesBBSEntry *entry) {
    // Only this entry's own long-name index entry goes: another entry may carry a long name equal
    // to this one's short name and must stay findable.
    auto range = ByLong.equal_range(UpperStr(entry->LongName));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == entry) {
            ByLong.erase(it);
            break;
        }
    }
    if (Latest == entry) Latest = nullptr;
    auto srange = ByShort.equal_range(UpperStr(entry->ShortName));
    for (auto it = srange.first; it != srange.second; ++it) {
        if (it->second.get() == entry) {
            ByShort.erase(it);  // frees the entry
            return;
        }
    }
}

void tFilesBBS::AddEntry(const std::string &shortName, const std::string &longName,
                         std::vector<std::string> &lines) {
    // Every entry of the name goes: a list that named the file twice must not keep a stale twin.
    // Then an entry that carries the name as its long name -- but not the entry of a second file
    // whose name differs only in case.
    for (tFilesBBSEntry *twin : Twins(shortName)) Unindex(twin);
    if (tFilesBBSEntry *byLong = LongMatch(shortName)) Unindex(byLong);
    if (!longName.empty()) RemoveEntry(longName);
    std::string longText = longName;
    std::string fromLines;
    if (TakeLongNameLine(lines, fromLines) && longText.empty()) {
        longText = fromLines;
        // A long name found only in the lines names an entry to replace as well.
        if (!longText.empty()) RemoveEntry(longText);
    }
    auto entry = std::make_unique<tFilesBBSEntry>();
    entry->ShortName = CutStr(shortName);
    entry->LongName = CutStr(longText);
    for (const std::string &line : lines) entry->Lines.push_back(CutStr(line));
    InsertEntry(std::move(entry));
}

void tFilesBBS::AddEntry(const std::string &shortName, const std::string &longName,
                         const std::vector<std::string> &lines) {
    std::vector<std::string> copy = lines;
    AddEntry(shortName, longName, copy);
}

void tFilesBBS::RemoveEntry(const std::string &name) {
    if (tFilesBBSEntry *entry = Find(name)) Unindex(entry);
}

bool tFilesBBS::HasEntry(const std::string &name) const { return Find(name) != nullptr; }

void tFilesBBS::GetDescription(const std::string &name, std::vector<std::string> &lines) const {
    const tFilesBBSEntry *entry = Find(name);
    if (entry == nullptr || entry->Lines.empty()) return;
    lines = entry->Lines;
}

void tFilesBBS::RenameEntry(const std::string &oldShortName, const std::string &newShortName) {
    std::vector<tFilesBBSEntry *> matches = ShortMatches(oldShortName);
    if (matches.empty()) return;
    auto range = ByShort.equal_range(UpperStr(oldShortName));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.get() != matches.front()) continue;
        std::unique_ptr<tFilesBBSEntry> entry = std::move(it->second);
        ByShort.erase(it);
        entry->ShortName = CutStr(newShortName);
        tFilesBBSEntry *raw = entry.get();
        ByShort.emplace(UpperStr(raw->ShortName), std::move(entry));
        return;
    }
}

std::unique_ptr<tFilesBBSEntry> tFilesBBS::CopyEntry(const std::string &name) const {
    const tFilesBBSEntry *entry = Find(name);
    return entry != nullptr ? std::make_unique<tFilesBBSEntry>(*entry) : nullptr;
}

void tFilesBBS::InsertEntry(std::unique_ptr<tFilesBBSEntry> entry) {
    if (entry == nullptr) return;
    if (!ReadsBack(*entry)) {
        Log.Log(tLog::LevelError, UnlistableNote(entry->ShortName));
        return;
    }
    Insert(std::move(entry));
}

bool tFilesBBS::CanList(const std::string &name) const {
    if (name.empty()) return false;
    // A blank or a control character would split the name when the list is read again.
    for (unsigned char c : name)
        if (c <= ' ') return false;
    // A line that starts with the continuation prefix continues the entry above.
    return !StartsWith(name, Prefix());
}

bool tFilesBBS::ReadsBack(const tFilesBBSEntry &entry) const {
    // Only a line with a point starts an entry when the list is read.
    return CanList(entry.ShortName) && EntryLine(entry).find('.') != std::string::npos;
}

std::string tFilesBBS::UnlistableNote(const std::string &name) const {
    return "Kein FILES.BBS-Eintrag fuer " + JoinPath(Directory_, name) +
           ": die Liste kann diesen Namen nicht wiedergeben (Leer- oder Steuerzeichen, Zeile ohne Punkt)";
}

std::vector<const tFilesBBSEntry *> tFilesBBS::Entries() const {
    std::vector<const tFilesBBSEntry *> result;
    result.reserve(ByShort.size());
    for (const auto &[key, entry] : ByShort) result.push_back(entry.get());
    return result;
}

std::string tFilesBBS::Text() const {
    const std::string prefix = Prefix();
    const std::string eol = "\r\n";
    std::string out;
    auto continuation = [&](const std::string &line) {
        out += line.empty() ? eol : prefix + SafeFilesBBSText(line) + eol;
    };
    for (const auto &[key, entry] : ByShort) {
        out += EntryLine(*entry) + eol;
        // The first line of the description is on the entry's own line, unless a long name is.
        const size_t first = entry->LongName.empty() ? 1 : 0;
        for (size_t i = first; i < entry->Lines.size(); ++i) continuation(entry->Lines[i]);
    }
    return out;
}

std::string tFilesBBS::EntryLine(const tFilesBBSEntry &entry) const {
    // A name of 13 characters or more still gets one blank after it: run together with the
    // counter or the description it would read back as another file's name.
    const std::string name = SafeFilesBBSText(entry.ShortName);
    std::string out = name.size() < kNameColumn ? PadBlanksRight(name, kNameColumn) : name + " ";
    if (entry.DownloadCounter != 0 || WriteZeroDLC != 0) out += "[" + IntToStrZero(entry.DownloadCounter, 2) + "] ";
    if (!entry.LongName.empty()) return out + "longname: " + SafeFilesBBSText(entry.LongName);
    if (entry.Lines.empty()) return out + Lang.NoDescription();
    return out + SafeFilesBBSText(entry.Lines.front());
}

void tFilesBBS::Destroy() {
    if (Destroyed) return;
    Destroyed = true;
    std::string bbsName = Directory_ + "/files.bbs";
    const bool exists = FindFilesBBSName(Directory_, "files.bbs", bbsName);
    std::string oldName = Directory_ + "/" + SiblingName(bbsName, "files.old");
    FindFilesBBSName(Directory_, "files.old", oldName);

    if (ByShort.empty()) {
        // Nothing left to list: the old list is kept as files.old only.
        if (exists) {
            std::string target = oldName;
            MoveFileRetry(true, target, bbsName);
        }
        return;
    }
    // The new list is complete on disk before it replaces the old one, so the BBS never finds a
    // short or missing list and a failed write keeps the old one in place.
    tAtomicFileWriter out(bbsName);
    int rc = out.Open();
    if (rc == 0) rc = out.Write(Text());
    if (rc != 0) {
        out.Abandon();
        Log.Log(tLog::LevelError, Lang.WriteError(out.TempName().empty() ? bbsName : out.TempName(), rc));
        return;
    }
    if (exists) {
        std::string target = oldName;
        CopyFileRetry(true, target, bbsName);
    }
    rc = out.Commit(true);
    if (rc != 0) Log.Log(tLog::LevelError, Lang.RenameError(out.TempName(), bbsName, rc));
}

}  // namespace korvalin
