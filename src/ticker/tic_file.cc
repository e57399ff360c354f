/*
 * Parses the text of an incoming TIC into a tTic and turns that into new TICs for the links of its
 * area. ReadTicBytes loads the file and ReadTic fills the fields; PlanNewTics then chooses the
 * receivers and composes every text, the steps are written to disk, and FinishNewTics queues, logs
 * and records them. CreateNewTics does the last three in a row, while a caller with writer threads
 * runs them apart. The order matters, because planning extends the seen-bys that the texts carry,
 * and finishing reads the result code each write left in its step.
 */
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
    // "  Desc  New tools" gives DESC and "New tools". A blank line gives an empty keyword, which
    // ReadTic skips.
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
    // The lookup moves Current, so the result is taken before the pop puts the caller's entry
    // back.
    akas.PushCurrent();
    tAKA *found = akas.GetByID(id) ? akas.Current : nullptr;
    akas.PopCurrent();
    return found;
}

// Returns 0 for an address the registry doesn't know, the value AddSeenById ignores.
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

// Areadesc starts as the "no description" text, which is how TicText later recognises that the TIC
// brought no description and turns to the area's.
tTic::tTic(tRunTimeInfo &context, tDravoTic *engine, tOutBound *outbound, tRunData *runData)
    : Areadesc(context.Lang ? context.Lang->NoDescriptionComplain() : std::string()),
      Context(context),
      Engine(engine),
      Outbound(outbound),
      RunData(runData) {}

// The set refuses duplicates while the list keeps the order of arrival. SeenByText notices a new
// id by the longer list, so ids should enter through here only.
void tTic::AddSeenById(int32_t id) {
    if (id == 0 || !SeenBySet.insert(id).second) return;
    SeenByIds.push_back(id);
}

// ---- Reading ----

void ParseTicAddress(tRunTimeInfo &context, std::string &text, int32_t &id, const std::string &value) {
    // Words without a colon are passed over, so "John Doe 2:240/1@fidonet" yields 2:240/1. If no
    // word has one, the text becomes empty and the id stays as it was.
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
    // The id is written only for an address found in the registry; the text keeps an unknown one,
    // so the two may say different things.
    if (StrToAddr(word, TFTNAddr{}, addr) && !word.empty()) {
        int32_t found = IdOfAddr(*context.Config->AKAs, addr);
        if (found != 0) id = found;
    }
}

// Touches neither the log nor a tTic; ReadTic interprets the outcome. NoFile means there is
// nothing to read, a non-zero Rc is an open or read error, and a file above the limit comes back
// with Rc 0 and no bytes, so Info.Size must be tested before the contents are used.
tTicBytes ReadTicBytes(const std::string &fileName) {
    tTicBytes read;
    tFileInfo &info = read.Info;
    tFile file;
    tOpenMode mode = ReadMode();
    mode.NoFollow = true;
    read.Rc = file.Open(fileName, mode);
    // A name that is no file (missing, a link, or a directory) is none.
    if (read.Rc == kDosFileNotFound || read.Rc == kDosPathNotFound) {
        read.NoFile = true;
        return read;
    }
    // Asked of the open handle rather than the name, so kind and size belong to the very file that
    // is read next.
    if (read.Rc == 0 && (file.Stat(info) != 0 || info.Kind != tFileKind::File)) {
        read.NoFile = true;
        return read;
    }
    if (read.Rc != 0) return read;
    // Read, its lines and keywords would cost a multiple of its size; the checks refuse it.
    if (info.Size > kTicMaxBytes) return read;
    // The file as large as it was when opened; a TIC still growing is the mailer's to finish.
    read.Bytes.resize(static_cast<std::size_t>(std::max<int64_t>(info.Size, 0)));
    // A read that delivers less than the size shrinks the buffer to what arrived, so no zero bytes
    // from the resize reach the parser.
    size_t done = 0;
    if (!read.Bytes.empty()) read.Rc = file.Read(read.Bytes.data(), read.Bytes.size(), done);
    read.Bytes.resize(done);
    return read;
}

// Gets the name without filling a tTic. It cuts the value as ReadTic does and also lets the last
// File line win, so both arrive at the same name; without such a line the result is empty.
std::string TicFileName(const std::string &contents) {
    std::string file;
    for (const std::string &raw : SplitTextLines(contents)) {
        std::string keyword, value;
        SplitKeyword(raw, keyword, value);
        if (keyword == "FILE") file = FirstOf(CutStr(value));
    }
    return file;
}

bool ReadTic(tTic &tic, const std::string &fileName) { return ReadTic(tic, fileName, ReadTicBytes(fileName)); }

// False means no TIC could be read: silently when there is no file, with a log line on an error.
// An oversized TIC returns true with TooLargeBytes and the file times set but no line parsed, so a
// caller has to look at TooLargeBytes before relying on the fields.
bool ReadTic(tTic &tic, const std::string &fileName, const tTicBytes &read) {
    tRunTimeInfo &context = tic.Context;
    const tFileInfo &info = read.Info;
    if (read.NoFile) return false;
    if (read.Rc == 0 && info.Size > kTicMaxBytes) {
        TicLog(context, '!', fileName + ": " + kTicTooLarge + " (" + NumberToStr(info.Size) + " Bytes)");
        tic.TooLargeBytes = info.Size;
        tic.TicFileModified = info.ModifiedUnix;
        tic.TicFileTime = UnixToPacked(FileTimeLocal(info.ModifiedUnix));
        return true;
    }
    if (read.Rc != 0) {
        TicLog(context, '!', context.Lang->OpenError(fileName, read.Rc));
        return false;
    }
    const std::string &contents = read.Bytes;
    tic.TicFileModified = info.ModifiedUnix;
    tic.TicFileTime = UnixToPacked(FileTimeLocal(info.ModifiedUnix));

    tAKAs &akas = *context.Config->AKAs;
    // Each address parsed becomes the default for the next word, and this carries over from one
    // Seenby line to the following one, so the words must be taken in file order.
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
        // These need a branch of their own: in the last one they would land in OtherLines, which
        // TicText copies into each new TIC.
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
            // A missing or unreadable number becomes 0, for which TicText writes no Size or
            // Release line.
            int32_t number = StrToIntDef(NthWord(value, 1), 0);
            (keyword == "SIZE" ? tic.Size : keyword == "DATE" ? tic.Date : tic.Release) = number;
        } else if (keyword == "RECEIPTREQUEST") {
            tic.ReceiptRequest = 1;
        } else if (keyword == "AUTHOR") {
            tic.Author = value;
        } else if (keyword == "SOURCE") {
            tic.Source = value;
        } else if (keyword == "CRC") {
            // The "$" marks the digits as hexadecimal, so 0000001F is read as 31; TicText writes
            // it back as eight hex digits.
            tic.CRC = static_cast<uint32_t>(StrToIntDef("$" + NthWord(value, 1), 0));
        } else if (keyword == "MD5" || keyword == "ERROR") {
            continue;
        } else if (keyword == "MAGIC") {
            tic.Magic = FirstOf(value);
        } else if (keyword == "REPLACES") {
            tic.Replaces = FirstOf(value);
            // A name ending in a dot stands for any extension: "TOOLS." becomes "TOOLS.*". It is
            // cut again because the star may push it past the field length.
            if (!tic.Replaces.empty() && tic.Replaces.back() == '.') tic.Replaces = CutStr(tic.Replaces + "*");
        } else if (keyword == "CREATED") {
            // "Created by Maker 1.0" keeps "Maker 1.0"; without the "by" the whole value stays.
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
                // Registered systems are kept by id, which HasSeenById can check when receivers
                // are chosen; the others are kept as plain addresses so that they still pass on.
                int32_t id = IdOfAddr(akas, addr);
                if (id != 0) tic.AddSeenById(id);
                else tic.SeenByAddrs.push_back(addr);
            }
        } else {
            tic.OtherLines.push_back(line);
        }
    }
    // Added after the loop, so the creator follows the Via lines wherever its line stood; of
    // several Created lines the last counts. TicText passes it on as a Via line and names this
    // program as the creator.
    if (haveCreated) tic.ViaLines.push_back(created);

    tAreas &areas = *context.Config->FileAreaData->Areas;
    // Unlike the address lookups above, this leaves the found area as the registry's current one.
    // An unknown or missing tag still counts as a read TIC, with AreaId 0.
    if (!tic.Area.empty() && areas.FindByTag(tic.Area)) {
        tArea *area = areas.Current;
        tic.AreaId = area->Id;
        const std::string complain = context.Lang->NoDescriptionComplain();
        // The TIC's description is adopted only while the area still has the placeholder, so one
        // already set is never overwritten.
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
    // The set sorts the addresses and merges duplicates, so a system known both by id and by
    // address gets one line. Ids no longer in the registry are left out.
    std::set<TFTNAddr> all(addrs.begin(), addrs.end());
    tAKAs &akas = *context.Config->AKAs;
    for (int32_t id : ids) {
        tAKA *aka = AkaById(akas, id);
        if (aka != nullptr) all.insert(aka->Addr.Addr);
    }
    std::string out;
    for (const TFTNAddr &addr : all) {
        out += "Seenby ";
        out += AddrToStr(addr);
        out += kTicLineEnd;
    }
    return out;
}

std::string tTic::SeenByLines() const { return WriteSeenBys(Context, SeenByAddrs, SeenByIds); }

// Rebuilt only when one of the lists changed its length, since sorting all seen-bys for each
// link's TIC would be costly. An entry replaced in place would go unnoticed.
const std::string &tTic::SeenByText() {
    if (SeenByIds.size() != SeenByIdsMade || SeenByAddrs.size() != SeenByAddrsMade) {
        SeenByMade = SeenByLines();
        SeenByIdsMade = SeenByIds.size();
        SeenByAddrsMade = SeenByAddrs.size();
    }
    return SeenByMade;
}

// TICs made within the same second share one stamp. The reference holds only until a call with
// another second.
const std::string &tTic::PathStamp(int64_t now) {
    if (now != PathStampAt) {
        PathStampAt = now;
        PathStampMade = " " + NumberToStr(now) +
                        FormatDatePicture(UnixToPacked(now), " ddd mmm dd hh:nn:ss yyyy ") + Context.Config->VersionText;
    }
    return PathStampMade;
}

// The first non-zero choice wins, from the most specific to the general: with OwnAkaID 0,
// ZoneAkaID 3 and an area address 5 the answer is 3.
int32_t tTic::OwnAkaTowards(const tAKA &receiver, const tFileArea &area) const {
    if (receiver.OwnAkaID != 0) return receiver.OwnAkaID;
    if (receiver.ZoneAkaID != 0) return receiver.ZoneAkaID;
    int32_t areaAka = area.GetAKA();
    if (areaAka != 0) return areaAka;
    return Context.Config->OwnAKAs->FirstOwnAKA();
}

// Puts the seen-bys into the text as they are at this moment, so all receivers must have been
// added before the first call.
std::string tTic::TicText(const tFileArea &area, const tAKA &receiver, const std::string &ownText) {
    const tKvl_Lang &lang = *Context.Lang;
    const tConfiguration &config = *Context.Config;
    const std::string complain = lang.NoDescriptionComplain();
    std::string out;
    // A hub writes a TIC per link per file: the lines go straight into the text.
    out.reserve(512);
    auto line = [&out](std::string_view keyword, std::string_view value) {
        out += keyword;
        out += ' ';
        out += value;
        out += kTicLineEnd;
    };
    auto optional = [&line](std::string_view keyword, const std::string &value) {
        if (!value.empty()) line(keyword, value);
    };

    line("Area", area.Tag);
    // The TIC's own description comes before the area's. The placeholder itself is never sent;
    // when nothing better is known the line is left out.
    if (Areadesc != complain) line("Areadesc", Areadesc);
    else if (area.GetDescription() != complain && !area.GetDescription().empty())
        line("Areadesc", area.GetDescription());
    line("File", File);
    optional("Source", Source);
    optional("Author", Author);
    line("Origin", Origin);
    line("From", ownText);
    line("To", AddrToStr(receiver.Addr.Addr));
    optional("Fullname", Fullname);
    line("CRC", HexStr(CRC, 8));
    optional("Magic", Magic);
    optional("Replaces", Replaces);
    if (Size != 0) line("Size", IntToStr(Size));
    if (Release != 0) line("Release", IntToStr(Release));
    optional("Desc", Desc);
    for (const std::string &text : LDesc) line("LDesc", text);
    for (const std::string &text : PathLines) line("Path", text);
    // Our own entry goes behind the received Path lines, which keeps them in the order the file
    // travelled.
    out += "Path ";
    out += ownText;
    out += PathStamp(UnixTimeNow());
    out += kTicLineEnd;
    for (const std::string &text : ViaLines) line("Via", text);
    line("Created by", config.VersionText);
    out += SeenByText();
    if (ReceiptRequest != 0) {
        out += "ReceiptRequest";
        out += kTicLineEnd;
    }
    for (const std::string &text : OtherLines) {
        out += text;
        out += kTicLineEnd;
    }
    // The Pw line is written even when the receiver has no user entry, with an empty value then.
    std::string password;
    if (receiver.UserNo != 0) {
        if (tUser *user = config.Users->Get(receiver.UserNo)) password = user->TICPWD;
    }
    line("Pw", password);
    return out;
}

// Steps that only queue the file have no extension and don't count, so a plan without any TIC is
// written from the start.
bool tForwardPlan::Written() const {
    for (const tForwardStep &step : Steps)
        if (!step.Extension.empty() && step.Rc != 0) return false;
    return true;
}

// Removes just the files this plan created: with a result of kDosFileExists the name belongs to
// someone else and must stay, and after a failed write CreateTicFile has already cleaned up.
void tForwardPlan::DeleteWritten() const {
    for (const tForwardStep &step : Steps)
        if (!step.Extension.empty() && step.Rc == 0) DeleteFileRetry(step.TicPath);
}

// The created flag tells a failed open from a failed write, which FinishNewTics needs to log the
// right error.
int CreateTicFile(const std::string &name, const std::string &text, bool &created) {
    // The name is taken exclusively, so a TIC of another program (or one left from an earlier run)
    // is never replaced. No mailer sees the file before the end of the run, when the flow lists
    // naming it are written, so it needs no temporary name.
    created = false;
    tOpenMode mode = CreateNewMode();
    // The TIC carries the link's TIC password.
    mode.Permissions = kOutboundSecretPermissions;
    tFile file;
    int rc = file.Open(name, mode);
    if (rc != 0) return rc;
    created = true;
    rc = file.Write(text);
    // Closed before any deletion, and its result counts because a write error may only show up
    // here; the earlier error is the one reported.
    int closed = file.Close();
    if (rc == 0) rc = closed;
    // A short TIC would make the link reject the file: none is better than half a one.
    if (rc != 0) DeleteFileRetry(name);
    return rc;
}

// With the serial at 1F the next name is TicBase plus "000020" and the extension. The mask keeps
// six hex digits, and the bound tries each of those 16777216 names once. Any result other than
// "exists" ends the search.
void tTic::WriteStep(const tForwardPlan &plan, tForwardStep &step) {
    uint32_t localSerial = 0;
    uint32_t &serial = RunData != nullptr ? RunData->Serial : localSerial;
    step.Rc = kDosFileExists;
    // Exclusive creation is the look: a name in use answers 80 and the next serial is tried.
    for (uint32_t tries = 0; step.Rc == kDosFileExists && tries < 0x1000000u; ++tries) {
        ++serial;
        step.TicPath = plan.TicBase + HexStr(serial & 0xFFFFFFu, 6) + step.Extension;
        step.Rc = CreateTicFile(step.TicPath, step.Text, step.Created);
    }
}

// Writes and queues nothing; it only extends this TIC's seen-bys and, given a reserve function,
// claims names. The finished texts in the steps let another thread write them without going back
// to the registries.
tForwardPlan tTic::PlanNewTics(const std::string &filePath,
                               const std::function<std::string(const std::string &, const std::string &)> &reserve) {
    tForwardPlan plan;
    plan.FilePath = filePath;
    plan.Reserved = static_cast<bool>(reserve);
    tConfiguration &config = *Context.Config;
    tFileArea *area = FileAreaById(Context, AreaId);
    if (area == nullptr) return plan;

    // Announce is set only when there is an engine, and FinishNewTics relies on that when it calls
    // the engine unchecked.
    if ((area->Flags & AreaFlags::NoAnnounce) == 0 && area->GetGroup() != 0) {
        tAreaGroup *group = config.FileAreaData->Groups->Get(area->GetGroup());
        if (group != nullptr && !group->NoAnnounce && Engine != nullptr) {
            plan.Announce = true;
            plan.AnnounceSettings = group->Announce.get();
        }
    }
    // Comes after the announcement was decided, so a file in an area without links is still
    // announced.
    if (area->LinkCount() == 0) return plan;

    // Has to precede the choice of receivers: the sender then counts as seen and doesn't get its
    // own file back.
    AddSeenById(FromId);
    plan.TicBase = JoinPath(config.Ticker->TicThru, "fl");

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
        // A link missing from the registry gets no step, and WriteSeenBys drops its id as well.
        if (aka == nullptr) continue;
        tForwardStep step;
        step.ReceiverId = receiver.Id;
        step.AddrText = AddrToStr(aka->Addr.Addr);
        step.Flavour = aka->FileFlavour;
        // Files with Tic queues the file and a .tic, Files alone just the file, and Tic alone a
        // .tac without the file. With neither, the step queues nothing but is still recorded by
        // FinishNewTics.
        if ((receiver.State & LinkState::Files) != 0) {
            step.QueueFile = true;
            if ((receiver.State & LinkState::Tic) != 0) step.Extension = ".tic";
        } else if ((receiver.State & LinkState::Tic) != 0) {
            step.Extension = ".tac";
        }
        if (!step.Extension.empty()) {
            int32_t own = OwnAkaTowards(*aka, *area);
            // Must come before TicText, so that the address this TIC is sent from is among its
            // seen-bys.
            AddSeenById(own);
            step.Text = TicText(*area, *aka, AkaText(akas, own));
            if (reserve) step.TicPath = reserve(plan.TicBase, step.Extension);
        }
        plan.Steps.push_back(std::move(step));
    }
    return plan;
}

// Expects that every step with an extension has been tried, since its Rc decides between queueing
// and an error line. A TIC that failed doesn't hold up the other receivers.
void tTic::FinishNewTics(tForwardPlan &plan) {
    tTicTrace trace(Context, "CreateNewTics");
    tFileArea *area = FileAreaById(Context, AreaId);
    if (area == nullptr) return;
    if (plan.Announce) Engine->QueueAnnouncement(*this, plan.AnnounceSettings);
    const std::string fileName = ExtractName(plan.FilePath);
    for (tForwardStep &step : plan.Steps) {
        if (step.QueueFile) {
            if (Outbound != nullptr) Outbound->AddFile(step.ReceiverId, plan.FilePath, kAttachPrefixNone, step.Flavour);
            TicLog(Context, '#', step.AddrText + ":" + fileName);
        }
        std::string ticPath;
        if (!step.Extension.empty()) {
            // A name reserved ahead that another program took meanwhile: the next free one.
            if (plan.Reserved && step.Rc == kDosFileExists) WriteStep(plan, step);
            // The TIC is queued with the delete prefix and the file without it: each TIC is made
            // for one link, whereas the file is shared by all receivers.
            if (step.Rc == 0) {
                ticPath = step.TicPath;
                WrittenTics.push_back(ticPath);
                if (Outbound != nullptr) Outbound->AddFile(step.ReceiverId, ticPath, kAttachPrefixDelete, step.Flavour);
                TicLog(Context, '#', step.AddrText + ":" + ExtractName(ticPath));
            } else {
                const tKvl_Lang &lang = *Context.Lang;
                TicLog(Context, '!', step.Created ? lang.WriteError(step.TicPath, step.Rc)
                                                  : lang.CreateError(step.TicPath, step.Rc));
            }
        }
        // A TIC that failed is recorded too, with an empty path. For a .tac only the bare file
        // name is passed, as the file itself was not queued.
        if (Engine != nullptr) {
            if (step.Extension == ".tac") Engine->RecordForwarded(step.ReceiverId, ticPath, File, area->Tag);
            else Engine->RecordForwarded(step.ReceiverId, ticPath, plan.FilePath, area->Tag);
        }
    }
}

// The form for a single thread: without a reserve function WriteStep picks each name at the moment
// it creates the file.
void tTic::CreateNewTics(const std::string &filePath) {
    tForwardPlan plan = PlanNewTics(filePath);
    for (tForwardStep &step : plan.Steps)
        if (!step.Extension.empty()) WriteStep(plan, step);
    FinishNewTics(plan);
}

}  // namespace korvalin
