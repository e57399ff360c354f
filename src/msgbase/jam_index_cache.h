#pragma once
// A window over the ".jdx" index of a JAM base: the records around the one asked for are read
// in one piece (up to 4,000, from 30 before it), so walking a base forwards or a little back
// costs one read per piece. Other programs append records and mark them deleted meanwhile; the
// driver clears the cache whenever it takes the base's lock, and reads a record fresh (Fresh)
// before it changes anything on the strength of it.

#include <cstdint>
#include <vector>

#include "foundation/platform.h"
#include "msgbase/jam_codec.h"

namespace korvalin {

class tJamIndexCache {
public:
    // Result of Lookup and Fresh for a position that has no record (before 0 or past the end).
    static constexpr int kMissing = -1;

    void Clear();
    // The record at position p (0 = the base message number): 0, kMissing, or the read's code.
    int Lookup(tFile &jdx, int64_t p, tJamIndex &record);
    // The same, read from the file whatever is cached (and the cache brought up to date).
    int Fresh(tFile &jdx, int64_t p, tJamIndex &record);
    // Keeps the cache in step with a record we have just written.
    void Update(int64_t p, const tJamIndex &record);

private:
    int64_t First = 0;
    std::vector<tJamIndex> Records;
};

}  // namespace korvalin
