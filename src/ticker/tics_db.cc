#include "ticker/tics_db.h"

#include <algorithm>

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "ticker/outbound.h"
#include "ticker/tic_context.h"
#include "ticker/ticker_record_codec.h"

namespace korvalin {

using namespace ticker_codec;

namespace {

constexpr std::size_t kShortName = 13;

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

}  // namespace

std::array<uint8_t, kTicsDatRecordSize> EncodeTicsDatRecord(const tTicsDatRecord &record) {
    std::array<uint8_t, kTicsDatRecordSize> out{};
    PutCounted(&out[0], kShortName, record.TicName);
    PutCounted(&out[14], 255, record.Directory);
    PutCounted(&out[270], kShortName, record.FileName);
    PutCounted(&out[284], 255, record.AreaTag);
    PutU16(&out[540], record.Addr.Zone);
    PutU16(&out[542], record.Addr.Net);
    PutU16(&out[544], record.Addr.Node);
    PutU16(&out[546], record.Addr.Point);
    PutU32(&out[548], static_cast<uint32_t>(record.AddressId));
    return out;
}

bool DecodeTicsDatRecord(const uint8_t *bytes, std::size_t count, tTicsDatRecord &record) {
    if (bytes == nullptr || count < kTicsDatRecordSize) return false;
    record = tTicsDatRecord{};
    record.TicName = GetCounted(bytes, kShortName);
    record.Directory = GetCounted(bytes + 14, 255);
    record.FileName = GetCounted(bytes + 270, kShortName);
    record.AreaTag = GetCounted(bytes + 284, 255);
    record.Addr = TFTNAddr{GetU16(bytes + 540), GetU16(bytes + 542), GetU16(bytes + 544), GetU16(bytes + 546)};
    record.AddressId = static_cast<int32_t>(GetU32(bytes + 548));
    record.FullName = record.FileName;
    return true;
}

tTicOutBound::tTicOutBound(tRunTimeInfo &context, tOutBound *outbound, std::string fileName)
    : FileName_(std::move(fileName)), Context(context), OutBound(outbound) {}

tTicOutBound::~tTicOutBound() { WriteDBF(); }

void tTicOutBound::Load() {
    if (!Loaded_) ReadDBF();
}

void tTicOutBound::ReadDBF() {
    tTicTrace trace(Context, "tTicOutBound.ReadDBF");
    Records_.clear();
    Sorted = true;
    Loaded_ = true;
}

void tTicOutBound::Add(int32_t addressId, const std::string &ticPath, const std::string &filePath,
                       const std::string &areaTag) {
    Load();
    tTicsDatRecord record;
    record.TicPath = ticPath;
    record.FilePath = filePath;
    record.TicName = CutStr(UpperStr(ExtractName(ticPath)), kShortName);
    record.Directory = CutStr(UpperStr(WithoutTrailingSlash(ExtractDir(filePath))));
    record.FullName = UpperStr(ExtractName(filePath));
    record.FileName = CutStr(record.FullName, kShortName);
    record.AreaTag = CutStr(UpperStr(areaTag));
    record.AddressId = addressId;
    if (!Records_.empty() && Records_.back().FullName > record.FullName) Sorted = false;
    Records_.push_back(std::move(record));
}

void tTicOutBound::RemoveByFile(const std::string &fileName, const std::string &areaTag) {
    Load();
    if (Records_.empty()) return;
    if (!Sorted) {
        std::stable_sort(Records_.begin(), Records_.end(), [](const tTicsDatRecord &a, const tTicsDatRecord &b) {
            return a.FullName < b.FullName;
        });
        Sorted = true;
    }
    const std::string name = UpperStr(ExtractName(fileName));
    const std::string tag = UpperStr(areaTag);
    auto first = std::lower_bound(Records_.begin(), Records_.end(), name,
                                  [](const tTicsDatRecord &r, const std::string &n) { return r.FullName < n; });
    auto it = first;
    while (it != Records_.end() && it->FullName == name) {
        if (UpperStr(it->AreaTag) != CutStr(tag)) {
            ++it;
            continue;
        }
        if (!it->TicPath.empty()) {
            if (OutBound != nullptr) OutBound->RemoveFile(it->AddressId, it->TicPath);
            // Only a TIC this run wrote itself is deleted; it is ours and never reached a mailer
            // outside the flow lists that are written at the end of the run.
            if (FileExists(it->TicPath)) DeleteFileRetry(it->TicPath);
        }
        if (!it->Directory.empty() && OutBound != nullptr) OutBound->RemoveFile(it->AddressId, it->FilePath);
        it = Records_.erase(it);
    }
}

int tTicOutBound::WriteDBF() {
    if (!Loaded_ || Written) return 0;
    Written = true;
    if (Records_.empty()) {
        if (FileExists(FileName_)) return DeleteFileRetry(FileName_);
        return 0;
    }
    tAKAs *akas = Context.Config && Context.Config->AKAs ? Context.Config->AKAs.get() : nullptr;
    if (akas != nullptr) akas->PushCurrent();
    std::string bytes;
    bytes.reserve(Records_.size() * kTicsDatRecordSize);
    for (tTicsDatRecord &record : Records_) {
        if (akas != nullptr && akas->GetByID(record.AddressId)) record.Addr = akas->Current->Addr.Addr;
        auto encoded = EncodeTicsDatRecord(record);
        bytes.append(reinterpret_cast<const char *>(encoded.data()), encoded.size());
    }
    if (akas != nullptr) akas->PopCurrent();
    int rc = WriteFileAtomically(FileName_, bytes);
    if (rc != 0 && Context.Lang) TicLog(Context, '!', Context.Lang->WriteError(FileName_, rc));
    return rc;
}

}  // namespace korvalin
