#include "ticker/outbound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/fido_address.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "ticker/outbound_file.h"
#include "ticker/tic_journal.h"

namespace korvalin {

namespace {

// Lower-case hexadecimal with at least `digits` digits (a zone above 0xfff keeps all of its own).
std::string Hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
    return buffer;
}

}  // namespace

tOutBound::tOutBound(tRunTimeInfo &context) : Context(context) {
    const tMainConfig_Directories &dirs = *context.Config->Directories;
    Style_ = static_cast<uint8_t>(dirs.OutStyle);
    std::string dir = dirs.Outbound;
    int rc = EnsureDir(dir);
    if (rc != 0) Fatal(Context.Lang->DirNotUsable(dirs.Outbound, rc));
    Directory = WithoutTrailingSlash(dir);
}

tOutBound::~tOutBound() = default;

void tOutBound::AddFile(int32_t addressId, const std::string &fullPath, char prefix, char flavour) {
    if (addressId == 0) return;
    // The mailer runs elsewhere: the list names every file by its full path.
    if (Staging) Staged.push_back({addressId, ExpandPath(fullPath), prefix, flavour});
    else Queue(addressId, ExpandPath(fullPath), prefix, flavour);
}

void tOutBound::Queue(int32_t addressId, std::string full, char prefix, char flavour) {
    if (Journal && Context.Config && Context.Config->AKAs) {
        const std::string &addr = AddressTexts.Of(*Context.Config->AKAs, addressId);
        if (!addr.empty()) {
            const char prefixText = prefix == kAttachPrefixNone ? '-' : prefix;
            Journal->AddFields(journal::Queued, {addr, std::string_view(&prefixText, 1), std::string_view(&flavour, 1), full});
        }
    }
    tAttachRecord &record = GetLinkList(addressId).Records.emplace_back();
    // Written as its directory without the slashes at its end, a slash and the name.
    const std::size_t slash = full.rfind('/');
    std::size_t dirEnd = slash == std::string::npos ? 0 : slash;
    while (dirEnd > 0 && full[dirEnd - 1] == '/') --dirEnd;
    if (dirEnd == slash) record.FullPath = std::move(full);
    else record.FullPath = full.substr(0, dirEnd) + "/" + full.substr(slash == std::string::npos ? 0 : slash + 1);
    record.Prefix = prefix;
    record.Flavour = flavour;
}

void tOutBound::BeginStaging() {
    Staging = true;
    Staged.clear();
}

void tOutBound::EndStaging(bool queue) {
    if (!Staging) return;
    Staging = false;
    std::vector<tStaged> staged = std::move(Staged);
    Staged.clear();
    if (queue)
        for (tStaged &file : staged) Queue(file.Id, std::move(file.Path), file.Prefix, file.Flavour);
}

bool tOutBound::Holds(int32_t addressId, const std::string &path) const {
    auto found = Links.find(addressId);
    if (found == Links.end()) return false;
    const std::string full = ExpandPath(path);
    for (const tAttachRecord &record : found->second->Records)
        if (record.Path() == full) return true;
    return false;
}

tAttachList &tOutBound::GetLinkList(int32_t addressId) {
    auto found = Links.find(addressId);
    if (found != Links.end()) return *found->second;
    Order.push_back(addressId);
    return *Links.emplace(addressId, std::make_unique<tAttachList>()).first->second;
}

bool tOutBound::RemoveFile(int32_t addressId, const std::string &path) {
    auto found = Links.find(addressId);
    if (found == Links.end()) return false;
    // A file withdrawn in this run (replaced or deleted) must not reach the flow list: the mailer
    // would be sent looking for a file that is gone.
    const std::string full = ExpandPath(path);
    std::vector<tAttachRecord> &records = found->second->Records;
    if (std::erase_if(records, [&](const tAttachRecord &record) { return record.Path() == full; }) == 0) return false;
    TFTNAddr addr;
    std::string text;
    if (Journal && AddressOf(addressId, addr, text)) Journal->Add(journal::Withdrawn, {text, full});
    return true;
}

void tOutBound::Destroy() {
    if (Destroyed) return;
    Destroyed = true;
    // A journal that failed cannot record what the lists would get: they wait for the next run,
    // which the journal's last version tells.
    if (Journal && Journal->Failed() && Style_ != kOutStyleNone) {
        for (int32_t id : Order)
            if (Links.at(id)->Records.empty()) Written.insert(id);
    } else if (Style_ == kOutStyleBinkley) {
        WriteBinkleyOutbound();
    } else if (Style_ == kOutStyleXferFls) {
        WriteXferFlsOutbound();
    } else {
        for (int32_t id : Order) Written.insert(id);
    }
    if (!PostponedLinks.empty())
        Context.Log->Log(tLog::LevelError, std::string(kOutboundPostponed) + IntToStr(PostponedLinks.size()));
    if (Journal) {
        std::vector<tJournalRecord> carry = Journal->Carry;
        for (tJournalRecord &record : CarryOver()) carry.push_back(std::move(record));
        Journal->Finish(carry);
    }
    Links.clear();
    Order.clear();
}

void tOutBound::AttachJournal(std::shared_ptr<tTicJournal> journal) { Journal = std::move(journal); }

std::vector<tJournalRecord> tOutBound::CarryOver() {
    std::vector<tJournalRecord> carry;
    for (int32_t id : Order) {
        if (Written.count(id) != 0) continue;
        TFTNAddr addr;
        std::string text;
        if (!AddressOf(id, addr, text)) continue;
        for (const tAttachRecord &record : Links.at(id)->Records)
            carry.push_back({journal::Queued, {text, std::string(1, record.Prefix == kAttachPrefixNone ? '-' : record.Prefix),
                                              std::string(1, record.Flavour), record.Path()}});
        auto repairs = Repairs.find(id);
        if (repairs != Repairs.end())
            for (const tRepair &repair : repairs->second)
                carry.push_back({journal::ListSize, {text, repair.List, NumberToStr(repair.Size)}});
    }
    return carry;
}

void tOutBound::Replay(const tJournalRecord &record) {
    if (!Context.Config || !Context.Config->AKAs) return;
    tAKAs &akas = *Context.Config->AKAs;
    const std::string &addrText = record.Field(0);
    akas.PushCurrent();
    int32_t id = akas.FindText(addrText) ? akas.Current->ID : 0;
    akas.PopCurrent();
    if (record.Kind == journal::Queued && id != 0) {
        const char prefix = record.Field(1) == "-" || record.Field(1).empty() ? kAttachPrefixNone : record.Field(1)[0];
        const char flavour = record.Field(2).empty() ? 'f' : record.Field(2)[0];
        AddFile(id, record.Field(3), prefix, flavour);
    } else if (record.Kind == journal::Withdrawn && id != 0) {
        RemoveFile(id, record.Field(1));
    } else if (record.Kind == journal::Busy) {
        LeftBusy.push_back({record.Field(1), record.Field(2)});
    } else if (record.Kind == journal::ListSize && id != 0) {
        Repairs[id].push_back({record.Field(1), static_cast<int64_t>(std::strtoll(record.Field(2).c_str(), nullptr, 10))});
    } else if (record.Kind == journal::Written) {
        if (id != 0) {
            Repairs.erase(id);
            auto found = Links.find(id);
            if (found != Links.end()) found->second->Records.clear();
        }
    }
}

void tOutBound::FinishReplay() {
    for (const tOurBusy &busy : LeftBusy) {
        std::string contents;
        // Ours only when it holds our mark, or the start of it when the run ended while writing
        // it; a mailer's busy file stays.
        if (ReadWholeFile(busy.Path, contents) == 0 && busy.Mark.compare(0, contents.size(), contents) == 0)
            DeleteFileRetry(busy.Path);
    }
    LeftBusy.clear();
}

void tOutBound::Fatal(const std::string &text) {
    // The shutdown ends at once after this and writes no end report: the log keeps the reason.
    if (Context.Log && Context.Log->IsOpen()) Context.Log->Log(tLog::LevelError, text);
    Context.SetInformation(text);
    throw tFatalEnd(100);
}

bool tOutBound::AddressOf(int32_t id, TFTNAddr &addr, std::string &text) {
    if (!Context.Config || !Context.Config->AKAs) return false;
    tAKAs &akas = *Context.Config->AKAs;
    akas.PushCurrent();
    bool found = akas.GetByID(id);
    if (found) {
        addr = akas.Current->Addr.Addr;
        text = akas.Current->Addr.AsString();
    }
    akas.PopCurrent();
    return found;
}

std::string tOutBound::BinkleyBaseDir(const std::string &outbound, const TFTNAddr &addr, int32_t mainZone) {
    std::string base = WithoutTrailingSlash(outbound);
    if (addr.Zone != mainZone) base += "." + Hex(addr.Zone, 3);
    if (addr.Point != 0) base += "/" + Hex(addr.Net, 4) + Hex(addr.Node, 4) + ".pnt";
    return base;
}

std::string tOutBound::BinkleyStem(const std::string &outbound, const TFTNAddr &addr, int32_t mainZone) {
    std::string stem = BinkleyBaseDir(outbound, addr, mainZone) + "/";
    stem += addr.Point != 0 ? Hex(addr.Point, 8) : Hex(addr.Net, 4) + Hex(addr.Node, 4);
    return stem + ".";
}

std::string tOutBound::FlowExtension(char flavour) {
    switch (flavour) {
        case 'c': case 'd': case 'h': case 'i': case 'f':
            return std::string(1, flavour) + "lo";
        case '#':
            return "hl#";
        default:
            return "flo";
    }
}

std::string tOutBound::XferDir(const std::string &outbound, const TFTNAddr &addr) {
    std::string dir = WithoutTrailingSlash(outbound) + "/" + IntToStr(addr.Zone) + "_" + IntToStr(addr.Net) + "_" +
                      IntToStr(addr.Node);
    if (addr.Point != 0) dir += "_" + IntToStr(addr.Point);
    return dir;
}

bool tOutBound::UsableRecord(const tAttachRecord &record) {
    if (IsSafeListPath(record.Path())) return true;
    Context.Log->Log(tLog::LevelError, Context.Lang->InvalidEntry("Outbound", VisiblePath(record.Path())));
    return false;
}

void tOutBound::WriteBinkleyOutbound() {
    const int32_t mainZone = Context.Config->GetMainZone();
    std::vector<int32_t> pending;
    for (int32_t id : Order) {
        if (!Links.at(id)->Records.empty()) pending.push_back(id);
        else Written.insert(id);
    }
    std::set<int32_t> waitedFor;
    bool failed = false;
    // Every round takes the nodes that are free and writes them as one group; a busy node is
    // tried again after a step, until the wait for the whole outbound reaches its limit.
    for (int round = 0; !pending.empty(); ++round) {
        std::vector<tLinkWrite> group;
        std::vector<int32_t> busyNow;
        for (int32_t id : pending) {
            TFTNAddr addr;
            std::string text;
            if (!AddressOf(id, addr, text)) {
                Written.insert(id);
                continue;
            }
            std::string base = BinkleyBaseDir(Directory, addr, mainZone);
            int rc = EnsureDir(base);
            if (rc != 0) Fatal(Context.Lang->DirNotUsable(base, rc));
            const std::string stem = BinkleyStem(Directory, addr, mainZone);
            auto busy = std::make_unique<tBusyFile>(stem + "bsy");
            const tTaken taken = failed ? tTaken::Failed : TakeBusy(*busy, text);
            if (taken == tTaken::Failed) failed = true;
            if (taken != tTaken::Ours) {
                if (!failed && waitedFor.insert(id).second)
                    Context.Log->Log(tLog::LevelInfo, Context.Lang->UserBusyWaiting(text));
                busyNow.push_back(id);
                continue;
            }
            if (waitedFor.count(id) != 0) Context.Log->Log(tLog::LevelInfo, Context.Lang->WaitingEnded());
            tLinkWrite link;
            link.Id = id;
            link.AddrText = text;
            link.Busy = std::move(busy);
            // A link's records mostly share one flavour: its list is looked up when that changes,
            // and each line goes straight into it.
            tListWrite *list = nullptr;
            char listFlavour = 0;
            for (const tAttachRecord &record : Links.at(id)->Records) {
                if (!UsableRecord(record)) continue;
                if (list == nullptr || record.Flavour != listFlavour) {
                    const std::string name = stem + FlowExtension(record.Flavour);
                    auto it = std::find_if(link.Lists.begin(), link.Lists.end(),
                                           [&](const tListWrite &known) { return known.Name == name; });
                    if (it == link.Lists.end()) {
                        link.Lists.push_back({name, {}});
                        list = &link.Lists.back();
                    } else {
                        list = &*it;
                    }
                    listFlavour = record.Flavour;
                }
                if (record.Prefix != kAttachPrefixNone) list->Text += record.Prefix;
                list->Text += record.Path();
                list->Text += "\r\n";
            }
            group.push_back(std::move(link));
        }
        if (!WriteGroup(group)) {
            failed = true;
            for (const tLinkWrite &link : group) busyNow.push_back(link.Id);
        }
        pending = std::move(busyNow);
        if (pending.empty()) break;
        // The system failed under the lists: what is left waits in the journal's last version.
        if (failed) break;
        // The wait runs out, or the run is asked to stop: the nodes still busy are written by
        // the next run.
        if (round >= kBusyWaitRounds || StopRequested()) {
            Postpone(pending, kBusyPostponed);
            break;
        }
        SleepMs(kBusyWaitStepMs);
        ConsoleWrite(".");
    }
}

void tOutBound::Postpone(const std::vector<int32_t> &pending, const std::string &why) {
    for (int32_t id : pending) {
        TFTNAddr addr;
        std::string text;
        AddressOf(id, addr, text);
        Context.Log->Log(tLog::LevelError, why + text + " (" + IntToStr(Links.at(id)->Count()) + ")");
        PostponedLinks.push_back(text);
    }
}

tOutBound::tTaken tOutBound::TakeBusy(tBusyFile &busy, const std::string &addrText) {
    tFileInfo info;
    if (Platform().Stat(busy.Name(), info) == 0) {
        const int64_t age = Platform().UnixNow() - info.ModifiedUnix;
        if (age <= kStaleBusySeconds) return tTaken::Busy;
        // A busy file this old belongs to a program that ended without removing it.
        Context.Log->Log(tLog::LevelError, std::string(kStaleBusyRemoved) + busy.Name() + " (" + IntToStr(age / 3600) +
                                               " Std. " + IntToStr(age / 60 % 60) + " Min.)");
        DeleteFileRetry(busy.Name());
    }
    // The mark is on record before the file exists: a run killed right after creating it leaves
    // the next run the means to tell it from a mailer's.
    const std::string mark = BusyMark();
    if (Journal) {
        Journal->Add(journal::Busy, {addrText, busy.Name(), mark});
        if (Journal->Write() != 0) return tTaken::Failed;
    }
    // Another program may take the node between our look and our creation: its turn first.
    return busy.Create(mark) == 0 ? tTaken::Ours : tTaken::Busy;
}

std::string tOutBound::BusyMark() {
    static int counter = 0;
    return "korvalin " + IntToStr(Platform().ProcessId()) + " " + NumberToStr(Platform().TickMs()) + " " +
           IntToStr(++counter) + "\r\n";
}

bool tOutBound::WriteGroup(std::vector<tLinkWrite> &group) {
    if (group.empty()) return true;
    // 1. Our busy files and the lists' sizes are durable before the first line is appended: a run
    //    killed while appending is then repaired by the next one, never written twice.
    for (tLinkWrite &link : group) {
        auto repairs = Repairs.find(link.Id);
        for (tListWrite &list : link.Lists) {
            if (repairs != Repairs.end()) {
                for (const tRepair &repair : repairs->second)
                    if (repair.List == list.Name) RepairList(list.Name, repair.Size, list.Text);
            }
            tFileInfo info;
            list.Size = Platform().Stat(list.Name, info) == 0 ? info.Size : 0;
            if (Journal) Journal->Add(journal::ListSize, {link.AddrText, list.Name, NumberToStr(list.Size)});
        }
    }
    if (Journal && Journal->Sync() != 0) {
        for (tLinkWrite &link : group) link.Busy->Release();
        return false;
    }
    // 2. Every list gets its lines in one write. A link whose lines did not all get out is not
    //    written: its lines and the lists' sizes before them wait for the next run, which cuts
    //    back what reached a list and writes them whole.
    std::set<std::string> dirs;
    std::vector<const tLinkWrite *> whole;
    for (tLinkWrite &link : group) {
        bool allOut = true;
        for (const tListWrite &list : link.Lists) {
            if (list.Text.empty()) continue;
            tAppendFile file;
            bool existed = false;
            int rc = file.Open(list.Name, existed);
            if (rc == 0) rc = file.Append(list.Text);
            if (rc != 0) Context.Log->Log(tLog::LevelError, Context.Lang->WriteError(list.Name, rc));
            int closed = file.Close();
            if (closed != 0) Context.Log->Log(tLog::LevelError, Context.Lang->CloseError(list.Name, closed));
            if (rc != 0 || closed != 0) {
                allOut = false;
                Context.WorkLeft.Note(list.Name);
            }
            dirs.insert(ExtractDir(list.Name));
        }
        if (allOut) whole.push_back(&link);
        else KeepForRepair(link);
    }
    // 3. The links whose lines are out count as written once the group is synced.
    const bool settled = SettleWritten(whole, dirs);
    for (tLinkWrite &link : group) link.Busy->Release();
    return settled;
}

void tOutBound::KeepForRepair(const tLinkWrite &link) {
    std::vector<tRepair> &repairs = Repairs[link.Id];
    for (const tListWrite &list : link.Lists) {
        std::erase_if(repairs, [&](const tRepair &repair) { return repair.List == list.Name; });
        repairs.push_back({list.Name, list.Size});
    }
}

bool tOutBound::SettleWritten(const std::vector<const tLinkWrite *> &links, const std::set<std::string> &dirs) {
    if (!Journal) {
        for (const tLinkWrite *link : links) Written.insert(link->Id);
        return true;
    }
    // A mark on record ahead of its lines would make the next run skip lines a failure lost, so
    // the lines are durable first; after a failed sync nobody can tell what of them is.
    if (Journal->SyncFileSystems(dirs) != 0) {
        for (const tLinkWrite *link : links) KeepForRepair(*link);
        return false;
    }
    for (const tLinkWrite *link : links) {
        Written.insert(link->Id);
        Journal->Add(journal::Written, {link->AddrText});
    }
    // Should the marks not reach the disk, the next run cuts back its lines and writes them again.
    Journal->Sync();
    return true;
}

void tOutBound::RepairList(const std::string &list, int64_t size, std::string &text) {
    std::string contents;
    if (ReadWholeFile(list, contents) != 0 || static_cast<int64_t>(contents.size()) <= size) return;
    const std::string tail = contents.substr(static_cast<std::size_t>(size));
    if (text.compare(0, tail.size(), tail) == 0) {
        // Nobody wrote behind our lines: they go back out and are written whole again.
        tFile file;
        if (file.Open(list, {tAccess::ReadWrite, tShare::DenyNone, tDisposition::OpenExisting}) == 0)
            file.Truncate(size);
        return;
    }
    // The mailer has had the list since: a line of ours that is there already (sent ones are
    // marked with "~") is not written again.
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find("\r\n", start);
        std::string line = text.substr(start, stop - start + 2);
        std::string bare = line.substr(0, line.size() - 2);
        if (tail.find(bare) == std::string::npos) kept += line;
        start = stop + 2;
    }
    text = kept;
}

void tOutBound::WriteXferFlsOutbound() {
    // The lists' sizes are durable before the first line is appended, as for flow files.
    std::vector<tLinkWrite> links;
    for (int32_t id : Order) {
        const tAttachList &list = *Links.at(id);
        if (list.Records.empty()) {
            Written.insert(id);
            continue;
        }
        TFTNAddr addr;
        tLinkWrite link;
        link.Id = id;
        if (!AddressOf(id, addr, link.AddrText)) continue;
        link.Lists.push_back(XferFlsList(id, addr, link.AddrText, list));
        links.push_back(std::move(link));
    }
    // The system failed under the journal: every link waits for the next run.
    if (Journal && Journal->Sync() != 0) return;
    std::set<std::string> dirs;
    std::vector<const tLinkWrite *> written;
    for (const tLinkWrite &link : links) {
        WriteXferFlsLink(link.Lists.front(), *Links.at(link.Id));
        dirs.insert(ExtractDir(link.Lists.front().Name));
        written.push_back(&link);
    }
    SettleWritten(written, dirs);
}

tOutBound::tListWrite tOutBound::XferFlsList(int32_t id, const TFTNAddr &addr, const std::string &addrText,
                                             const tAttachList &list) {
    std::string nodeDir = XferDir(Directory, addr);
    int rc = EnsureDir(nodeDir);
    if (rc != 0) Fatal(Context.Lang->DirNotUsable(nodeDir, rc));
    tListWrite write;
    write.Name = nodeDir + "/XFER.FLS";
    FindFileNoCase(write.Name, write.Name);
    for (const tAttachRecord &record : list.Records)
        if (record.Prefix == kAttachPrefixNone && UsableRecord(record)) write.Text += record.Path() + "\r\n";
    auto repairs = Repairs.find(id);
    if (repairs != Repairs.end())
        for (const tRepair &repair : repairs->second)
            if (repair.List == write.Name) RepairList(write.Name, repair.Size, write.Text);
    tFileInfo info;
    write.Size = Platform().Stat(write.Name, info) == 0 ? info.Size : 0;
    if (Journal) Journal->Add(journal::ListSize, {addrText, write.Name, NumberToStr(write.Size)});
    return write;
}

void tOutBound::WriteXferFlsLink(const tListWrite &write, const tAttachList &list) {
    const std::string nodeDir = ExtractDir(write.Name);
    tAppendFile file;
    bool existed = false;
    int rc = file.Open(write.Name, existed);
    if (rc != 0) Fatal(existed ? Context.Lang->OpenError(write.Name, rc) : Context.Lang->CreateError(write.Name, rc));
    if (!write.Text.empty()) {
        rc = file.Append(write.Text);
        if (rc != 0) Fatal(Context.Lang->WriteError(write.Name, rc));
    }
    std::set<std::string> moved;
    for (const tAttachRecord &record : list.Records) {
        if (record.Prefix == kAttachPrefixNone || !UsableRecord(record)) continue;
        // A file queued twice for the link is in the node directory after the first move.
        if (!moved.insert(record.Path()).second) continue;
        std::string dest = nodeDir + "/" + record.Name();
        // A run that was killed after moving it left it in the node directory already.
        if (!EntryExists(record.Path()) && EntryExists(dest)) continue;
        rc = MoveFileRetry(false, dest, record.Path());
        if (rc != 0) Fatal(Context.Lang->RenameError(record.Path(), dest, rc));
    }
    rc = file.Close();
    if (rc != 0) Fatal(Context.Lang->CloseError(write.Name, rc));
}

}  // namespace korvalin
