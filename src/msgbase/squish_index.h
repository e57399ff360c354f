#pragma once
// The index of a Squish base (".sqi") held in memory while the driver works: one entry per
// message, ascending by unique id, looked up by a binary search. The driver loads it when it opens
// the base and whenever it takes the lock, and writes it back before it lets the lock go.
//
// A plain record and free routines, each taking the cache last. Positions count from 1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/squish_codec.h"

namespace korvalin {

// Codes of the index routines besides the system's.
enum : int32_t {
    kSqiErrSeek = 300,       // positioning or cutting the file failed
    kSqiErrOrder = 376,      // the ids in the file do not rise strictly
    kSqiErrNotOpen = 989,    // the file is not open
    kSqiErrShort = 991,      // fewer entries read than the file holds
    kSqiErrNoTable = 999,    // no table (no memory, or nothing may be held)
};

// The most entries one table holds, and the room a load leaves for new ones.
inline constexpr int32_t kSqiMaxEntries = 65535;
inline constexpr int32_t kSqiSpare = 100;

struct tSqiCache {
    bool Open = false;
    tShareFile File;
    int32_t Capacity = 0;
    bool HasTable = false;
    std::vector<tSqiEntry> Entries;
    int32_t Count = 0;
    // The first position whose entry the file does not hold yet (0: the file equals the table),
    // and the number of entries the file has.
    int32_t DirtyFrom = 0;
    int64_t FileEntries = 0;
};

// The hash of an addressee name kept in the index, with bit 31 standing for "received".
uint32_t SquishHash(const std::string &name, bool received);

bool SqiNew(std::unique_ptr<tSqiCache> &cache);
void SqiDispose(std::unique_ptr<tSqiCache> &cache);
// Opens basePath + ".sqi" for reading and writing, others may do the same (retried while held).
int32_t SqiOpen(const std::string &basePath, tSqiCache *cache);
void SqiClose(tSqiCache *cache);
// Reads the file's entries, at most numMsgs of them, and checks their order.
int32_t SqiLoad(int32_t numMsgs, tSqiCache *cache);
// Writes every entry from position `from` on at its place and cuts the file after the last one.
// SqiWrite writes them all.
int32_t SqiWriteFrom(int32_t from, tSqiCache *cache);
int32_t SqiWrite(tSqiCache *cache);
// Writes only what the file lacks of the table (the same file as SqiWrite gives); 0 when there
// is nothing to write.
int32_t SqiFlush(tSqiCache *cache);
bool SqiLoaded(const tSqiCache *cache);
bool SqiFindFirst(int32_t &position, int32_t id, const tSqiCache *cache);
bool SqiFindAfter(int32_t &position, int32_t id, const tSqiCache *cache);
int32_t SqiOffsetAt(int32_t position, const tSqiCache *cache);
int32_t SqiIdAt(int32_t position, const tSqiCache *cache);
int32_t SqiLastId(const tSqiCache *cache);
// Count below capacity. A full table grows by another kSqiSpare entries up to kSqiMaxEntries, so
// a run that writes many messages under one lock is not stopped after the first hundred.
bool SqiHasRoom(tSqiCache *cache);
bool SqiAppend(uint32_t hash, uint32_t id, int32_t offset, tSqiCache *cache);
void SqiSetEntry(uint32_t hash, uint32_t id, int32_t offset, int32_t position, tSqiCache *cache);
void SqiRemove(int32_t position, tSqiCache *cache);

}  // namespace korvalin
