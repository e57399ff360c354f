#pragma once
// tIDList: a list of 32-bit ids (area ids, address ids, user numbers) in the order added.
// First and NextAfter return Default (0) for "no more", so the program's ids start at 1:
//
//     for (int32_t id = ids.First(); id != 0; id = ids.NextAfter(id)) ...

#include <cstdint>

#include "foundation/list_base.h"

namespace korvalin {

class tIDList {
public:
    int32_t Default = 0;

    void Add(int32_t id);                 // no duplicate check
    int32_t Count() const { return List_.Count; }
    void Clear() { List_.Clear(); }
    bool Contains(int32_t id) const { return List_.Contains(id); }
    int32_t First();                      // the first id, or Default
    // The id after ID: the cursor goes on ID (staying when it already sits on that id, else on
    // its first occurrence) and moves on; Default when ID is absent or the last.
    int32_t NextAfter(int32_t id);
    tIDList Copy() const;                 // same ids, same order

private:
    tListBase<tNoData> List_;
};

}  // namespace korvalin
