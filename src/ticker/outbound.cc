#include "ticker/outbound.h"

#include <cstdio>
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
#include "foundation/strings.h"
#include "ticker/outbound_file.h"

namespace korvalin {

namespace {

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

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
    const std::string full = ExpandPath(fullPath);
    tAttachRecord record;
    record.Name = ExtractName(full);
    record.Directory = WithoutTrailingSlash(ExtractDir(full));
    if (record.Directory == "/") record.Directory.clear();
    record.Prefix = prefix;
    record.Flavour = flavour;
    GetLinkList(addressId).Records.push_back(std::move(record));
}

tAttachList &tOutBound::GetLinkList(int32_t addressId) {
    auto found = Links.find(addressId);
    if (found != Links.end()) return *found->second;
    Order.push_back(addressId);
    return *Links.emplace(addressId, std::make_unique<tAttachList>()).first->second;
}

void tOutBound::RemoveFile(int32_t addressId, const std::string &path) {
    auto found = Links.find(addressId);
    if (found == Links.end()) return;
    // A file withdrawn in this run (replaced or deleted) must not reach the flow list: the mailer
    // would be sent looking for a file that is gone.
    const std::string full = ExpandPath(path);
    std::vector<tAttachRecord> &records = found->second->Records;
    std::erase_if(records, [&](const tAttachRecord &record) { return record.Path() == full; });
}

void tOutBound::Destroy() {
    if (Destroyed) return;
    Destroyed = true;
    if (Style_ == kOutStyleBinkley) WriteBinkleyOutbound();
    else if (Style_ == kOutStyleXferFls) WriteXferFlsOutbound();
    Links.clear();
    Order.clear();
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
    for (int32_t id : Order) {
        const tAttachList &list = *Links.at(id);
        if (list.Records.empty()) continue;
        TFTNAddr addr;
        std::string text;
        if (!AddressOf(id, addr, text)) continue;
        WriteBinkleyLink(addr, text, list, mainZone);
    }
}

void tOutBound::WriteBinkleyLink(const TFTNAddr &addr, const std::string &addrText, const tAttachList &list,
                                 int32_t mainZone) {
    std::string base = BinkleyBaseDir(Directory, addr, mainZone);
    int rc = EnsureDir(base);
    if (rc != 0) Fatal(Context.Lang->DirNotUsable(base, rc));
    const std::string stem = BinkleyStem(Directory, addr, mainZone);

    tBusyFile busy(stem + "bsy");
    for (;;) {
        if (EntryExists(busy.Name())) WaitForBusyFile(busy.Name(), addrText);
        rc = busy.Create();
        if (rc == 0) break;
        // Another program took the node between our look and our creation: its turn first.
        if (rc == kDosFileExists) continue;
        WaitForBusyFile(busy.Name(), addrText);
        break;
    }

    tAppendFiles flows;
    for (const tAttachRecord &record : list.Records) {
        if (!UsableRecord(record)) continue;
        const std::string name = stem + FlowExtension(record.Flavour);
        std::string line;
        if (record.Prefix != kAttachPrefixNone) line += record.Prefix;
        line += record.Path() + "\r\n";
        rc = flows.Append(name, line);
        if (rc != 0) Context.Log->Log(tLog::LevelError, Context.Lang->WriteError(name, rc));
    }
    for (const auto &[name, rcClose] : flows.CloseAll())
        Context.Log->Log(tLog::LevelError, Context.Lang->CloseError(name, rcClose));
    busy.Release();
}

void tOutBound::WaitForBusyFile(const std::string &busyFile, const std::string &addrText) {
    Context.Log->Log(tLog::LevelInfo, Context.Lang->UserBusyWaiting(addrText));
    do {
        SleepMs(3000);
        ConsoleWrite(".");
    } while (EntryExists(busyFile));
    Context.Log->Log(tLog::LevelInfo, Context.Lang->WaitingEnded());
}

void tOutBound::WriteXferFlsOutbound() {
    for (int32_t id : Order) {
        const tAttachList &list = *Links.at(id);
        if (list.Records.empty()) continue;
        TFTNAddr addr;
        std::string text;
        if (!AddressOf(id, addr, text)) continue;
        WriteXferFlsLink(addr, list);
    }
}

void tOutBound::WriteXferFlsLink(const TFTNAddr &addr, const tAttachList &list) {
    std::string nodeDir = XferDir(Directory, addr);
    int rc = EnsureDir(nodeDir);
    if (rc != 0) Fatal(Context.Lang->DirNotUsable(nodeDir, rc));
    std::string listName = nodeDir + "/XFER.FLS";
    FindFileNoCase(listName, listName);

    tAppendFile file;
    bool existed = false;
    rc = file.Open(listName, existed);
    if (rc != 0) Fatal(existed ? Context.Lang->OpenError(listName, rc) : Context.Lang->CreateError(listName, rc));
    std::set<std::string> moved;
    for (const tAttachRecord &record : list.Records) {
        if (!UsableRecord(record)) continue;
        if (record.Prefix == kAttachPrefixNone) {
            rc = file.Append(record.Path() + "\r\n");
            if (rc != 0) Fatal(Context.Lang->WriteError(listName, rc));
            continue;
        }
        // A file queued twice for the link is in the node directory after the first move.
        if (!moved.insert(record.Path()).second) continue;
        std::string dest = nodeDir + "/" + record.Name;
        rc = MoveFileRetry(false, dest, record.Path());
        if (rc != 0) Fatal(Context.Lang->RenameError(record.Path(), dest, rc));
    }
    rc = file.Close();
    if (rc != 0) Fatal(Context.Lang->CloseError(listName, rc));
}

}  // namespace korvalin
