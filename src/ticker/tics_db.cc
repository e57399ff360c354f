/*
 * Keeps the list of files and TICs forwarded in this run, takes entries back when a file is
 * replaced, and saves the rest as fixed-size records. Add appends to the list and indexes the
 * entry by upper-cased name; RemoveByFile uses that index to find entries, undoes their outbound
 * work and marks them withdrawn. Compact drops marked entries and rebuilds the index, since
 * positions shift. WriteDBF runs once, at the latest from the destructor, so the outbound, the
 * context and a set journal must outlive this object.
 */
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
#include "ticker/tic_journal.h"

namespace korvalin {

using namespace ticker_codec;

namespace {

constexpr std::size_t kShortName = 13;

// Keeps at least one character, so the root "/" stays as it is while "/files/in/" becomes
// "/files/in".
std::string_view WithoutTrailingSeparator(std::string_view dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.remove_suffix(1);
    return dir;
}

// Upper-cased and cut into `out`, whose room is kept from record to record.
void AssignStored(std::string &out, std::string_view text, std::size_t capacity = kMaxStr) {
    out.assign(text.substr(0, capacity));
    UpperInPlace(out);
}

std::string_view NameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view DirectoryOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Derives the on-disk fields from the held paths: "/files/in/longfilename.zip" gives the directory
// "/FILES/IN" and the name "LONGFILENAME.", cut at 13 characters. Addr is left alone; WriteDBF
// fills it.
void StoredForm(const tForwardedRecord &held, tTicsDatRecord &stored) {
    AssignStored(stored.TicName, NameOf(held.TicPath), kShortName);
    AssignStored(stored.Directory, WithoutTrailingSeparator(DirectoryOf(held.FilePath)));
    AssignStored(stored.FileName, held.FullName, kShortName);
    stored.AreaTag = held.AreaTag;
    stored.AddressId = held.AddressId;
}

}  // namespace

// Each counted string takes one byte more than its capacity, which fixes the offsets: 0, 14, 270
// and 284 for the strings, 540 to 547 for the address and 548 to 551 for the ID, 552 bytes in all.
// DecodeTicsDatRecord must use the same offsets.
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
    return true;
}

tTicOutBound::tTicOutBound(tRunTimeInfo &context, tOutBound *outbound, std::string fileName)
    : FileName_(std::move(fileName)), Context(context), OutBound(outbound) {}

// A destructor cannot hand back the result, so a caller who needs the error code calls WriteDBF
// beforehand; this call then does nothing.
tTicOutBound::~tTicOutBound() { WriteDBF(); }

void tTicOutBound::Load() {
    if (!Loaded_) ReadDBF();
}

void tTicOutBound::ReadDBF() {
    tTicTrace trace(Context, "tTicOutBound.ReadDBF");
    Records_.clear();
    ByName.clear();
    WithdrawnCount = 0;
    SortedUpTo = 0;
    Loaded_ = true;
}

void tTicOutBound::Add(int32_t addressId, std::string ticPath, std::string filePath, const std::string &areaTag) {
    Load();
    if (Journal != nullptr && Context.Config && Context.Config->AKAs) {
        const std::string &addr = AddressTexts.Of(*Context.Config->AKAs, addressId);
        // Journalled before the paths are moved into the record below. The link is written as
        // address text rather than as its ID.
        Journal->AddFields(journal::Forwarded, {addr, ticPath, filePath, areaTag});
    }
    tForwardedRecord &record = Records_.emplace_back();
    // The name is kept uncut here, so that withdrawing tells apart long names with the same first
    // 13 characters. It must be taken before filePath is moved away.
    AssignStored(record.FullName, NameOf(filePath), std::string::npos);
    AssignStored(record.AreaTag, areaTag);
    record.TicPath = std::move(ticPath);
    record.FilePath = std::move(filePath);
    record.AddressId = addressId;
    ByName[record.FullName].push_back(Records_.size() - 1);
}

void tTicOutBound::RemoveByFile(const std::string &fileName, const std::string &areaTag) {
    Load();
    if (Journal != nullptr) Journal->Add(journal::ForwardDropped, {fileName, areaTag});
    // Leaves before SortedUpTo is touched: a withdrawal on an empty list does not make later
    // records count as sorted.
    if (Records_.size() == WithdrawnCount) return;
    // The list counts as sorted by name from here on, up to the records added later (see
    // WriteDBF); among equal names the order of adding always holds.
    SortedUpTo = Records_.size();
    auto found = ByName.find(UpperStr(ExtractName(fileName)));
    if (found == ByName.end()) return;
    // Upper-cased and cut like the tag stored by Add; otherwise a long or lower-case tag would
    // never match.
    const std::string tag = CutStr(UpperStr(areaTag));
    // Withdrawn records are only marked here and leave the list in one pass later, so that
    // withdrawing many files from a large database stays linear.
    for (std::size_t index : found->second) {
        tForwardedRecord &record = Records_[index];
        if (record.Withdrawn || record.AreaTag != tag) continue;
        if (!record.TicPath.empty()) {
            if (OutBound != nullptr) OutBound->RemoveFile(record.AddressId, record.TicPath);
            // Only a TIC this run wrote itself is deleted.
            if (FileExists(record.TicPath)) DeleteFileRetry(record.TicPath);
        }
        // A bare name without a directory belongs to a TIC-only link, for which no file was
        // queued, so there is nothing to take back.
        if (!DirectoryOf(record.FilePath).empty() && OutBound != nullptr)
            OutBound->RemoveFile(record.AddressId, record.FilePath);
        record.Withdrawn = true;
        ++WithdrawnCount;
    }
    // Compacts only when more than half is withdrawn: of 10 records, 5 withdrawn stay marked and
    // the sixth triggers the pass. It must stay behind the loop, because Compact rebuilds the
    // index the loop walks.
    if (WithdrawnCount > Records_.size() / 2) Compact();
}

void tTicOutBound::Compact() {
    if (WithdrawnCount == 0) return;
    std::vector<tForwardedRecord> kept;
    std::size_t sorted = 0;
    for (std::size_t i = 0; i < Records_.size(); ++i) {
        if (Records_[i].Withdrawn) continue;
        // The sorted part shrinks with the records dropped from it: with SortedUpTo 6 and two of
        // the first six withdrawn, it becomes 4.
        if (i < SortedUpTo) ++sorted;
        kept.push_back(std::move(Records_[i]));
    }
    Records_ = std::move(kept);
    SortedUpTo = sorted;
    WithdrawnCount = 0;
    ByName.clear();
    for (std::size_t i = 0; i < Records_.size(); ++i) ByName[Records_[i].FullName].push_back(i);
}

const std::vector<tForwardedRecord> &tTicOutBound::Records() {
    Compact();
    return Records_;
}

int tTicOutBound::WriteDBF() {
    if (!Loaded_ || Written) return 0;
    // Set before any work, so a failed write is not tried again by a later call or by the
    // destructor.
    Written = true;
    Compact();
    if (Records_.empty()) {
        int rc = FileExists(FileName_) ? DeleteFileRetry(FileName_) : 0;
        if (rc == 0 && Journal != nullptr) Journal->Add(journal::ForwardSaved, {});
        return rc;
    }
    tAKAs *akas = Context.Config && Context.Config->AKAs ? Context.Config->AKAs.get() : nullptr;
    // The address lookups in the loop move the list's Current; the matching PopCurrent runs even
    // after a failed write.
    if (akas != nullptr) akas->PushCurrent();
    // The order of the list: sorted by name up to the last withdrawal, then the records added
    // after it as they came.
    std::stable_sort(Records_.begin(), Records_.begin() + static_cast<std::ptrdiff_t>(SortedUpTo),
                     [](const tForwardedRecord &a, const tForwardedRecord &b) { return a.FullName < b.FullName; });
    // A hub's list runs to tens of megabytes: it goes out through one buffer of a few hundred
    // records, never whole in memory.
    constexpr std::size_t kRecordsPerWrite = 256;
    // Flushed when 256 records are gathered or the last one is reached: 600 records go out as 256,
    // 256 and 88.
    std::vector<uint8_t> buffer;
    buffer.reserve(kRecordsPerWrite * kTicsDatRecordSize);
    tAtomicFileWriter out(FileName_);
    int rc = out.Open();
    tTicsDatRecord stored;
    for (std::size_t i = 0; rc == 0 && i < Records_.size(); ++i) {
        StoredForm(Records_[i], stored);
        // An ID that is no longer found gets an all-zero address, and the record is still written.
        stored.Addr = akas != nullptr && akas->GetByID(stored.AddressId) ? akas->Current->Addr.Addr : TFTNAddr{};
        const auto encoded = EncodeTicsDatRecord(stored);
        buffer.insert(buffer.end(), encoded.begin(), encoded.end());
        if (buffer.size() >= kRecordsPerWrite * kTicsDatRecordSize || i + 1 == Records_.size()) {
            rc = out.Write(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    if (akas != nullptr) akas->PopCurrent();
    // Commit is reached only if opening and every write succeeded, and the journal notes the save
    // only after a successful commit.
    if (rc == 0) rc = out.Commit();
    if (rc != 0 && Context.Lang) TicLog(Context, '!', Context.Lang->WriteError(FileName_, rc));
    if (rc == 0 && Journal != nullptr) Journal->Add(journal::ForwardSaved, {});
    return rc;
}

}  // namespace korvalin
