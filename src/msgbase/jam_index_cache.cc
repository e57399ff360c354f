/*
 * Index records are answered from one unbroken run in memory, where element i of Records stands
 * for file position First + i. Lookup replaces the whole run when a position falls outside it.
 * Fresh goes to the file and hands its result to Update, which also takes records just written.
 */
#include "msgbase/jam_index_cache.h"

#include <algorithm>

namespace korvalin {

namespace {

constexpr int64_t kPieceRecords = 4000;
constexpr int64_t kLookBack = 30;

}  // namespace

void tJamIndexCache::Clear() {
    First = 0;
    Records.clear();
}

int tJamIndexCache::Lookup(tFile &jdx, int64_t p, tJamIndex &record) {
    if (p < 0) return kMissing;
    const int64_t cached = static_cast<int64_t>(Records.size());
    if (p < First || p >= First + cached) {
        // Position 100 starts the piece at 70, so the record lands at element 30; position 10
        // starts at 0.
        const int64_t start = std::max<int64_t>(0, p - kLookBack);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(kPieceRecords) * kJamIndexSize);
        std::size_t done = 0;
        // Emptied before the read, so a failed read leaves no old records behind.
        Clear();
        const int rc = jdx.ReadAt(start * static_cast<int64_t>(kJamIndexSize), bytes.data(), bytes.size(), done);
        if (rc != 0) return rc;
        // A short read near the end of the file counts whole records only.
        Records.resize(done / kJamIndexSize);
        for (std::size_t i = 0; i < Records.size(); ++i) DecodeJamIndex(bytes.data() + i * kJamIndexSize, Records[i]);
        First = start;
        if (p >= First + static_cast<int64_t>(Records.size())) return kMissing;
    }
    record = Records[static_cast<std::size_t>(p - First)];
    return 0;
}

int tJamIndexCache::Fresh(tFile &jdx, int64_t p, tJamIndex &record) {
    if (p < 0) return kMissing;
    uint8_t bytes[kJamIndexSize];
    std::size_t done = 0;
    const int rc = jdx.ReadAt(p * static_cast<int64_t>(kJamIndexSize), bytes, sizeof bytes, done);
    if (rc != 0) return rc;
    if (done < sizeof bytes) return kMissing;
    DecodeJamIndex(bytes, record);
    Update(p, record);
    return 0;
}

// With positions 70 to 119 cached, 120 extends the run and 121 is ignored, which would leave a
// gap.
void tJamIndexCache::Update(int64_t p, const tJamIndex &record) {
    const int64_t cached = static_cast<int64_t>(Records.size());
    if (p >= First && p < First + cached) Records[static_cast<std::size_t>(p - First)] = record;
    else if (p == First + cached && cached > 0) Records.push_back(record);
}

}  // namespace korvalin
