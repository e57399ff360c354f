/*
 * Keeps a sorted table of message entries in memory and writes changed parts back to the ".sqi"
 * file. The calls run SqiOpen, SqiLoad, lookups and changes, SqiFlush, SqiClose. Appending,
 * setting and removing touch memory alone and lower DirtyFrom, the shared mark from which the
 * flush rewrites the tail. While a table is held, Count equals the size of Entries, and the ids
 * must rise strictly because both searches are binary.
 */
#include "msgbase/squish_index.h"

#include <algorithm>
#include <new>

#include "foundation/strings.h"

namespace korvalin {

namespace {

// Leaves Open, File and FileEntries as they are, so a load can fail and be tried again on the same
// open file.
void DropTable(tSqiCache *cache) {
    cache->Entries.clear();
    cache->Entries.shrink_to_fit();
    cache->HasTable = false;
    cache->Capacity = 0;
    cache->Count = 0;
    cache->DirtyFrom = 0;
}

// Keeps the lowest changed position, since a write runs from there to the end: with DirtyFrom 7,
// marking 3 gives 3, and marking 9 after that leaves 3.
void MarkDirty(int32_t position, tSqiCache *cache) {
    if (cache->DirtyFrom == 0 || position < cache->DirtyFrom) cache->DirtyFrom = position;
}

bool Within(int32_t position, const tSqiCache *cache) {
    return cache && cache->HasTable && position >= 1 && position <= cache->Count;
}

}  // namespace

uint32_t SquishHash(const std::string &name, bool received) {
    uint32_t h = 0;
    for (char c : name) {
        h = (h << 4) + LoCaseUmlaut(static_cast<unsigned char>(c));
        // The top four bits are folded into bits 4 to 7 and also stay where they are until the
        // next shift pushes them out: 0x50000012 becomes 0x50000052.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0) h |= g >> 24;
    }
    // Bit 31 of the sum is overwritten in both cases, so the received and unreceived hash of one
    // name differ in that bit alone.
    return received ? (h | 0x80000000u) : (h & 0x7FFFFFFFu);
}

bool SqiNew(std::unique_ptr<tSqiCache> &cache) {
    cache.reset(new (std::nothrow) tSqiCache());
    return cache != nullptr;
}

// Changes not yet flushed are lost here, because closing does not write the table.
void SqiDispose(std::unique_ptr<tSqiCache> &cache) {
    if (!cache) return;
    SqiClose(cache.get());
    cache.reset();
}

// A cache that is already open reports success without looking at basePath. The entry size given
// to ShareReset lets the block calls count in entries instead of bytes.
int32_t SqiOpen(const std::string &basePath, tSqiCache *cache) {
    if (cache->Open) return 0;
    ShareAssign(basePath + ".sqi", cache->File);
    cache->File.Mode = ReadWriteMode();
    if (!ShareReset(cache->File, static_cast<int32_t>(kSqiEntrySize))) return LastShareError;
    cache->Open = true;
    return 0;
}

// The table stays loaded, so lookups go on working, while SqiWriteFrom answers kSqiErrNotOpen.
void SqiClose(tSqiCache *cache) {
    if (!cache) return;
    if (cache->Open) cache->File.File.Close();
    cache->Open = false;
}

int32_t SqiLoad(int32_t numMsgs, tSqiCache *cache) {
    // The old table goes first, so a load that fails for whatever reason leaves no stale entries
    // to search.
    DropTable(cache);
    if (!cache->Open) return kSqiErrNotOpen;

    int64_t size = 0;
    int rc = cache->File.File.Size(size);
    if (rc != 0) return rc;
    const int64_t inFile = size / static_cast<int64_t>(kSqiEntrySize);
    cache->FileEntries = inFile;
    // The smaller of the two counts wins and a negative numMsgs counts as 0: with 10 entries in
    // the file, numMsgs 8 loads 8 and numMsgs 12 loads 10.
    const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(inFile, 0, std::max(numMsgs, 0)));

    // A count of 250 gives room for 350, and 65500 is capped at 65535. A count of 65536 gives 0
    // and so no table, rather than one silently cut short.
    int32_t capacity = count + kSqiSpare;
    if (count > kSqiMaxEntries) capacity = 0;
    else if (capacity > kSqiMaxEntries) capacity = kSqiMaxEntries;
    if (capacity <= 0) return kSqiErrNoTable;

    std::vector<uint8_t> raw;
    try {
        cache->Entries.reserve(static_cast<size_t>(capacity));
        raw.resize(static_cast<size_t>(count) * kSqiEntrySize);
    } catch (const std::bad_alloc &) {
        DropTable(cache);
        return kSqiErrNoTable;
    }

    if (cache->File.File.Seek(0) != 0) {
        DropTable(cache);
        return kSqiErrSeek;
    }
    int32_t done = 0;
    if (!ShareBlockRead(cache->File, raw.data(), count, done)) {
        DropTable(cache);
        return LastShareError;
    }
    if (done < count) {
        DropTable(cache);
        return kSqiErrShort;
    }
    for (int32_t i = 0; i < count; ++i) {
        tSqiEntry e;
        DecodeSqiEntry(raw.data() + static_cast<size_t>(i) * kSqiEntrySize, e);
        // The lookups are binary searches: a table out of order would find the wrong message.
        if (!cache->Entries.empty() && e.Id <= cache->Entries.back().Id) {
            DropTable(cache);
            return kSqiErrOrder;
        }
        cache->Entries.push_back(e);
    }
    // HasTable is set after the last check, so the lookups cannot see a partly read table.
    cache->Capacity = capacity;
    cache->Count = count;
    cache->HasTable = true;
    // Entries the header does not count, or a torn last one, are cut at the next write.
    if (inFile != count || size % static_cast<int64_t>(kSqiEntrySize) != 0) MarkDirty(count + 1, cache);
    return 0;
}

int32_t SqiWriteFrom(int32_t from, tSqiCache *cache) {
    if (!cache || !cache->HasTable) return kSqiErrNoTable;
    if (!cache->Open) return kSqiErrNotOpen;
    // Count + 1 is a valid start and means that there is nothing to write but the file may need
    // cutting: with Count 8 and from 9, n is 0.
    from = std::clamp(from, 1, cache->Count + 1);
    const int32_t n = cache->Count - from + 1;
    std::vector<uint8_t> raw(static_cast<size_t>(n) * kSqiEntrySize);
    for (int32_t i = 0; i < n; ++i)
        EncodeSqiEntry(cache->Entries[static_cast<size_t>(from - 1 + i)], raw.data() + static_cast<size_t>(i) * kSqiEntrySize);

    const int64_t start = static_cast<int64_t>(from - 1) * static_cast<int64_t>(kSqiEntrySize);
    if (cache->File.File.Seek(start) != 0) return kSqiErrSeek;
    if (!ShareBlockWrite(cache->File, raw.data(), n)) return LastShareError;
    // The entries are written before the file is cut, so a reader without the lock never meets a
    // shortened index that still has to be filled. A file no longer than the table needs no cut.
    const int64_t wanted = static_cast<int64_t>(cache->Count) * static_cast<int64_t>(kSqiEntrySize);
    int64_t size = 0;
    if (cache->File.File.Size(size) != 0 || (size > wanted && cache->File.File.Truncate(wanted) != 0))
        return kSqiErrSeek;
    cache->FileEntries = cache->Count;
    // A write that began above the mark leaves it alone: with DirtyFrom 5 and from 7, entries 5
    // and 6 are still missing from the file. The error returns above also keep the mark, so a
    // later flush repeats the work.
    if (cache->DirtyFrom >= from) cache->DirtyFrom = 0;
    return 0;
}

int32_t SqiWrite(tSqiCache *cache) { return SqiWriteFrom(1, cache); }

int32_t SqiFlush(tSqiCache *cache) {
    if (!cache || !cache->HasTable) return kSqiErrNoTable;
    if (cache->DirtyFrom == 0) return 0;
    return SqiWriteFrom(cache->DirtyFrom, cache);
}

bool SqiLoaded(const tSqiCache *cache) { return cache && cache->HasTable; }

// Gives the position of the first id not below the one sought, even when the result is false. With
// ids 10, 20, 30: 20 gives 2 and true, 15 gives 2 and false, 40 gives 4 and false. Id 0 matches
// the first entry of a table that is not empty.
bool SqiFindFirst(int32_t &position, int32_t id, const tSqiCache *cache) {
    position = 1;
    if (!SqiLoaded(cache)) return false;
    const uint32_t key = static_cast<uint32_t>(std::max(id, 0));
    auto it = std::lower_bound(cache->Entries.begin(), cache->Entries.end(), key,
                               [](const tSqiEntry &e, uint32_t v) { return e.Id < v; });
    position = static_cast<int32_t>(it - cache->Entries.begin()) + 1;
    if (it == cache->Entries.end()) return false;
    return it->Id == key || (id == 0 && cache->Count > 0);
}

bool SqiFindAfter(int32_t &position, int32_t id, const tSqiCache *cache) {
    position = 1;
    if (!SqiLoaded(cache)) return false;
    const uint32_t key = static_cast<uint32_t>(std::max(id, 0));
    auto it = std::upper_bound(cache->Entries.begin(), cache->Entries.end(), key,
                               [](uint32_t v, const tSqiEntry &e) { return v < e.Id; });
    // Negative ids were raised to 0 for the key, which would skip an entry with id 0; starting at
    // the beginning includes it.
    if (id < 0) it = cache->Entries.begin();
    position = static_cast<int32_t>(it - cache->Entries.begin()) + 1;
    return it != cache->Entries.end();
}

int32_t SqiOffsetAt(int32_t position, const tSqiCache *cache) {
    return Within(position, cache) ? cache->Entries[static_cast<size_t>(position - 1)].Offset : -1;
}

int32_t SqiIdAt(int32_t position, const tSqiCache *cache) {
    return Within(position, cache) ? static_cast<int32_t>(cache->Entries[static_cast<size_t>(position - 1)].Id) : -1;
}

int32_t SqiLastId(const tSqiCache *cache) {
    if (!SqiLoaded(cache) || cache->Count == 0) return 0;
    return static_cast<int32_t>(cache->Entries.back().Id);
}

bool SqiHasRoom(tSqiCache *cache) {
    if (!SqiLoaded(cache)) return false;
    if (cache->Count < cache->Capacity) return true;
    if (cache->Capacity >= kSqiMaxEntries) return false;
    try {
        const int32_t grown = std::min(cache->Capacity + kSqiSpare, kSqiMaxEntries);
        cache->Entries.reserve(static_cast<size_t>(grown));
        // Capacity follows the successful reserve, so running out of memory leaves table and
        // capacity unchanged. Near the limit the step shrinks: 65500 grows to 65535.
        cache->Capacity = grown;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// The id has to be above SqiLastId; the order is not checked here, and the searches depend on it.
bool SqiAppend(uint32_t hash, uint32_t id, int32_t offset, tSqiCache *cache) {
    if (!SqiHasRoom(cache)) return false;
    cache->Entries.push_back(tSqiEntry{offset, id, hash});
    ++cache->Count;
    MarkDirty(cache->Count, cache);
    return true;
}

void SqiSetEntry(uint32_t hash, uint32_t id, int32_t offset, int32_t position, tSqiCache *cache) {
    if (!Within(position, cache)) return;
    // The record takes offset, id, hash, the reverse of the parameter order. The new id must still
    // lie between its neighbours.
    cache->Entries[static_cast<size_t>(position - 1)] = tSqiEntry{offset, id, hash};
    MarkDirty(position, cache);
}

void SqiRemove(int32_t position, tSqiCache *cache) {
    if (!Within(position, cache)) return;
    cache->Entries.erase(cache->Entries.begin() + (position - 1));
    --cache->Count;
    // The entries behind the gap moved down by one, so the file is wrong from here on. Removing
    // the last of 8 marks 8 with Count 7, and the flush then just cuts the file.
    MarkDirty(position, cache);
}

}  // namespace korvalin
