#include "ticker/tic_file.h"

#include <algorithm>
#include <set>

#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/link_state.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "ticker/dravo_tic.h"
#include "ticker/outbound.h"
#include "ticker/tic_context.h"
#include "ticker/tic_run_data.h"

namespace korvalin {

namespace {

const char *const kTicLineEnd = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first blank-separated word of a line and the trimmed rest after it.
void SplitKeyword(const std::string &line, std::string &keyword, std::string &value) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    keyword = UpperStr(line.substr(start, i - start));
    value = TrimWhite(line.substr(i));
}

std::string RestAfterWord(const std::string &value) {
    std::string keyword, rest;
    SplitKeyword(value, keyword, rest);
    return rest;
}

std::string FirstOf(const std::string &value) { return CutStr(NthWord(value, 1)); }

// A registry lookup that leaves the caller's current entry alone.
tAKA *AkaById(tAKAs &akas, int32_t id) {
    akas.PushCurrent();
    tAKA *found = akas.GetByID(id) ? akas.Current : nullptr;
    akas.PopCurrent();
    return found;
}

int32_t IdOfAddr(tAKAs &akas, const TFTNAddr &addr) {
    akas.PushCurrent();
    int32_t id = akas.FindAddr(addr) ? akas.Current->ID : 0;
    akas.PopCurrent();
    return id;
}

std::string AkaText(tAKAs &akas, int32_t id) {
    tAKA *aka = AkaById(akas, id);
    return aka != nullptr ? AddrToStr(aka->Addr.Addr) : std::string();
}

}  // namespace

tTic::tTic(tRunTimeInfo &context, tDravoTic *engine, tOutBound *outbound, tRunData *runData)
    : Areadesc(context.Lang ? context.Lang->NoDescriptionComplain() : std::string()),
      Context(context),
      Engine(engine),
      Outbound(outbound),
      RunData(runData) {}

void tTic::AddSeenById(int32_t id) {
    if (id == 0 || !SeenBySet.insert(id).second) return;
    SeenByIds.push_back(id);
}

// ---- Reading ----

void ParseTicAddress(tRunTimeInfo &context, std::string &text, int32_t &id, const std::string &value) {
    std::string word;
    for (int n = 1;; ++n) {
        std::string w = NthWord(value, n);
        if (w.empty() || w.find(':') != std::string::npos) {
            word = w;
            break;
        }
    }
    std::size_t at = word.find('@');
    if (at != std::string::npos) word.erase(at);
    text = CutStr(word);
    TFTNAddr addr;
    if (StrToAddr(word, TFTNAddr{}, addr) && !word.empty()) {
        int32_t found = IdOfAddr(*context.Config->AKAs, addr);
        if (found != 0) id = found;
    }
}

bool ReadTic(tTic &tic, const std::string &fileName) {
    tRunTimeInfo &context = tic.Context;
    tFileInfo info;
    tFile file;
    tOpenMode mode = ReadMode();
    mode.NoFollow = true;
    int rc = file.Open(fileName, mode);
    // A name that is no file (missing, a link, or a directory) gives false without a word.
    if (rc == kDosFileNotFound || rc == kDosPathNotFound) return false;
    if (rc == 0 && (file.Stat(info) != 0 || info.Kind != tFileKind::File)) return false;
    if (rc == 0 && info.Size > kTicMaxBytes) {
        // Read, its lines and keywords would cost a multiple of its size; the checks refuse it.
        TicLog(context, '!', fileName + ": " + kTicTooLarge + " (" + NumberToStr(info.Size) + " Bytes)");
        tic.TooLargeBytes = info.Size;
        tic.TicFileModified = info.ModifiedUnix;
        tic.TicFileTime = UnixToPacked(FileTimeLocal(info.ModifiedUnix));
        return true;
    }
    std::string contents;
    if (rc == 0) {
        // The file as large as it was when opened; a TIC still growing is the mailer's to finish.
        contents.resize(static_cast<std::size_t>(std::max<int64_t>(info.Size, 0)));
        size_t done = 0;
        if (!contents.empty()) rc = file.Read(contents.data(), contents.size(), done);
        contents.resize(done);
    }
    if (rc != 0) {
        TicLog(context, '!', context.Lang->OpenError(fileName, rc));
        return false;
    }
    file.Close();
    tic.TicFileModified = info.ModifiedUnix;
    tic.TicFileTime = UnixToPacked(FileTimeLocal(info.ModifiedUnix));

    tAKAs &akas = *context.Config->AKAs;
    TFTNAddr seenDefault{};
    bool haveCreated = false;
    std::string created;
    for (const std::string &raw : SplitTextLines(contents)) {
        // Every value is a field of at most 255 characters; the keyword never counts against it.
        std::string line = CutStr(raw);
        std::string keyword, value;
        SplitKeyword(raw, keyword, value);
        value = CutStr(value);
        if (keyword.empty()) continue;
        if (keyword == "DEST" || keyword == "DESTINATION" || keyword == "TONAME" || keyword == "FROMNAME") {
            continue;
        } else if (keyword == "AREA") {
            tic.Area = FirstOf(value);
        } else if (keyword == "AREADESC") {
            tic.Areadesc = value;
        } else if (keyword == "FILE") {
            tic.File = FirstOf(value);
        } else if (keyword == "FULLNAME") {
            tic.Fullname = value;
        } else if (keyword == "ORIGIN") {
            tic.Origin = value;
        } else if (keyword == "FROM") {
            ParseTicAddress(context, tic.FromText, tic.FromId, value);
        } else if (keyword == "TO") {
            ParseTicAddress(context, tic.ToText, tic.ToId, value);
        } else if (keyword == "DESC") {
            tic.Desc = value;
        } else if (keyword == "LDESC") {
            tic.LDesc.push_back(value);
        } else if (keyword == "SIZE" || keyword == "DATE" || keyword == "RELEASE") {
            int32_t number = StrToIntDef(NthWord(value, 1), 0);
            (keyword == "SIZE" ? tic.Size : keyword == "DATE" ? tic.Date : tic.Release) = number;
        } else if (keyword == "RECEIPTREQUEST") {
            tic.ReceiptRequest = 1;
        } else if (keyword == "AUTHOR") {
            tic.Author = value;
        } else if (keyword == "SOURCE") {
            tic.Source = value;
        } else if (keyword == "CRC") {
            tic.CRC = static_cast<uint32_t>(StrToIntDef("$" + NthWord(value, 1), 0));
        } else if (keyword == "MD5" || keyword == "ERROR") {
            continue;
        } else if (keyword == "MAGIC") {
            tic.Magic = FirstOf(value);
        } else if (keyword == "REPLACES") {
            tic.Replaces = FirstOf(value);
            if (!tic.Replaces.empty() && tic.Replaces.back() == '.') tic.Replaces = CutStr(tic.Replaces + "*");
        } else if (keyword == "CREATED") {
            created = UpperStr(NthWord(value, 1)) == "BY" ? RestAfterWord(value) : value;
            haveCreated = true;
        } else if (keyword == "VIA") {
            tic.ViaLines.push_back(value);
        } else if (keyword == "PATH") {
            tic.PathLines.push_back(value);
        } else if (keyword == "PW") {
            tic.Pw = FirstOf(value);
        } else if (keyword == "SEENBY") {
            for (int n = 1;; ++n) {
                std::string word = NthWord(value, n);
                if (word.empty()) break;
                TFTNAddr addr;
                // A word that is no address at all would only pass on as 0:0/0; it is dropped.
                if (!StrToAddr(word, seenDefault, addr)) continue;
                seenDefault = addr;
                int32_t id = IdOfAddr(akas, addr);
                if (id != 0) tic.AddSeenById(id);
                else tic.SeenByAddrs.push_back(addr);
            }
        } else {
            tic.OtherLines.push_back(line);
        }
    }
    if (haveCreated) tic.ViaLines.push_back(created);

    tAreas &areas = *context.Config->FileAreaData->Areas;
    if (!tic.Area.empty() && areas.FindByTag(tic.Area)) {
        tArea *area = areas.Current;
        tic.AreaId = area->Id;
        const std::string complain = context.Lang->NoDescriptionComplain();
        if (area->GetDescription() == complain && tic.Areadesc != complain && !tic.Areadesc.empty())
            area->SetDescription(CleanDescription(tic.Areadesc));
    } else {
        tic.AreaId = 0;
    }
    return true;
}

// ---- Forwarding ----

std::string WriteSeenBys(tRunTimeInfo &context, const std::vector<TFTNAddr> &addrs,
                         const std::vector<int32_t> &ids) {
    std::set<TFTNAddr> all(addrs.begin(), addrs.end());
    tAKAs &akas = *context.Config->AKAs;
    for (int32_t id : ids) {
        tAKA *aka = AkaById(akas, id);
        if (aka != nullptr) all.insert(aka->Addr.Addr);
    }
    std::string out;
    for (const TFTNAddr &addr : all) out += "Seenby " + AddrToStr(addr) + kTicLineEnd;
    return out;
}

std::string tTic::SeenByLines() const { return WriteSeenBys(Context, SeenByAddrs, SeenByIds); }

int32_t tTic::OwnAkaTowards(const tAKA &receiver, const tFileArea &area) const {
    if (receiver.OwnAkaID != 0) return receiver.OwnAkaID;
    if (receiver.ZoneAkaID != 0) return receiver.ZoneAkaID;
    int32_t areaAka = area.GetAKA();
    if (areaAka != 0) return areaAka;
    return Context.Config->OwnAKAs->FirstOwnAKA();
}

std::string tTic::TicText(const tFileArea &area, const tAKA &receiver, const std::string &ownText) {
    const tKvl_Lang &lang = *Context.Lang;
    const tConfiguration &config = *Context.Config;
    const std::string complain = lang.NoDescriptionComplain();
    std::string out;
    auto line = [&out](const std::string &text) { out += text + kTicLineEnd; };
    auto optional = [&line](const char *keyword, const std::string &value) {
        if (!value.empty()) line(std::string(keyword) + " " + value);
    };

    line("Area " + area.Tag);
    if (Areadesc != complain) line("Areadesc " + Areadesc);
    else if (area.GetDescription() != complain && !area.GetDescription().empty())
        line("Areadesc " + area.GetDescription());
    line("File " + File);
    optional("Source", Source);
    optional("Author", Author);
    line("Origin " + Origin);
    line("From " + ownText);
    line("To " + AddrToStr(receiver.Addr.Addr));
    optional("Fullname", Fullname);
    line("CRC " + HexStr(CRC, 8));
    optional("Magic", Magic);
    optional("Replaces", Replaces);
    if (Size != 0) line("Size " + IntToStr(Size));
    if (Release != 0) line("Release " + IntToStr(Release));
    optional("Desc", Desc);
    for (const std::string &text : LDesc) line("LDesc " + text);
    for (const std::string &text : PathLines) line("Path " + text);
    int64_t now = UnixTimeNow();
    line("Path " + ownText + " " + NumberToStr(now) +
         FormatDatePicture(UnixToPacked(now), " ddd mmm dd hh:nn:ss yyyy ") + config.VersionText);
    for (const std::string &text : ViaLines) line("Via " + text);
    line("Created by " + config.VersionText);
    out += SeenByLines();
    if (ReceiptRequest != 0) line("ReceiptRequest");
    for (const std::string &text : OtherLines) line(text);
    std::string password;
    if (receiver.UserNo != 0) {
        if (tUser *user = config.Users->Get(receiver.UserNo)) password = user->TICPWD;
    }
    line("Pw " + password);
    return out;
}

std::string tTic::WriteNewTic(const std::string &base, const std::string &extension, const std::string &text) {
    uint32_t localSerial = 0;
    uint32_t &serial = RunData != nullptr ? RunData->Serial : localSerial;
    // The name is taken exclusively, so a TIC of another program (or one left from an earlier
    // run) is never replaced. No mailer sees the file before the end of the run, when the flow
    // lists naming it are written, so it needs no temporary name.
    tFile file;
    std::string name;
    int rc = kDosFileExists;
    // The TIC carries the link's TIC password.
    tOpenMode mode = CreateNewMode();
    mode.Permissions = kOutboundSecretPermissions;
    for (uint32_t tries = 0; rc == kDosFileExists && tries < 0x1000000u; ++tries) {
        ++serial;
        name = base + HexStr(serial & 0xFFFFFFu, 6) + extension;
        // Exclusive creation is the look: a name in use answers 80 and the next serial is tried.
        rc = file.Open(name, mode);
    }
    if (rc != 0) {
        TicLog(Context, '!', Context.Lang->CreateError(name, rc));
        return {};
    }
    rc = file.Write(text);
    int closed = file.Close();
    if (rc == 0) rc = closed;
    if (rc != 0) {
        // A short TIC would make the link reject the file: none is better than half a one.
        TicLog(Context, '!', Context.Lang->WriteError(name, rc));
        DeleteFileRetry(name);
        return {};
    }
    return name;
}

void tTic::CreateNewTics(const std::string &filePath) {
    tTicTrace trace(Context, "CreateNewTics");
    tConfiguration &config = *Context.Config;
    tFileArea *area = FileAreaById(Context, AreaId);
    if (area == nullptr) return;

    if ((area->Flags & AreaFlags::NoAnnounce) == 0 && area->GetGroup() != 0) {
        tAreaGroup *group = config.FileAreaData->Groups->Get(area->GetGroup());
        if (group != nullptr && !group->NoAnnounce && Engine != nullptr)
            Engine->QueueAnnouncement(*this, group->Announce.get());
    }
    if (area->LinkCount() == 0) return;

    AddSeenById(FromId);
    const std::string base = JoinPath(config.Ticker->TicThru, "fl");

    // Every receiver enters the seen-bys before the first TIC is written, so no TIC sends the
    // file back to a system that gets it from us anyway.
    std::vector<tReceiver> receivers;
    for (const tArea::tLinkEntry &entry : area->LinkEntries()) {
        if (HasSeenById(entry.Id)) continue;
        tLinkState state = entry.Info.State;
        if ((state & LinkState::Receive) != 0 && (state & LinkState::Passive) == 0) {
            receivers.push_back({entry.Id, state});
            AddSeenById(entry.Id);
        }
    }
    if (Origin.empty()) AddSeenById(area->GetAKA());

    tAKAs &akas = *config.AKAs;
    for (const tReceiver &receiver : receivers) {
        tAKA *aka = AkaById(akas, receiver.Id);
        if (aka == nullptr) continue;
        const std::string addrText = AddrToStr(aka->Addr.Addr);
        std::string extension;
        if ((receiver.State & LinkState::Files) != 0) {
            if (Outbound != nullptr) Outbound->AddFile(receiver.Id, filePath, kAttachPrefixNone, aka->FileFlavour);
            TicLog(Context, '#', addrText + ":" + ExtractName(filePath));
            if ((receiver.State & LinkState::Tic) != 0) extension = ".tic";
        } else if ((receiver.State & LinkState::Tic) != 0) {
            extension = ".tac";
        }
        std::string ticPath;
        if (!extension.empty()) {
            int32_t own = OwnAkaTowards(*aka, *area);
            AddSeenById(own);
            std::string text = TicText(*area, *aka, AkaText(akas, own));
            ticPath = WriteNewTic(base, extension, text);
            if (!ticPath.empty()) {
                WrittenTics.push_back(ticPath);
                if (Outbound != nullptr) Outbound->AddFile(receiver.Id, ticPath, kAttachPrefixDelete, aka->FileFlavour);
                TicLog(Context, '#', addrText + ":" + ExtractName(ticPath));
            }
        }
        if (Engine != nullptr) {
            if (extension == ".tac") Engine->RecordForwarded(receiver.Id, ticPath, File, area->Tag);
            else Engine->RecordForwarded(receiver.Id, ticPath, filePath, area->Tag);
        }
    }
}

}  // namespace korvalin
