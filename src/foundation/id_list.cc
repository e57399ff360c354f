/*
 * Forwards an id list's calls to a keyed list whose elements carry no data, and turns a failed
 * positioning call into Default.
 */
#include "foundation/id_list.h"

namespace korvalin {

void tIDList::Add(int32_t id) { List_.Add(id, static_cast<tNoData *>(nullptr)); }

int32_t tIDList::First() { return List_.First() ? List_.CurID : Default; }

int32_t tIDList::NextAfter(int32_t id) {
    return List_.Search(id) && List_.Next() ? List_.CurID : Default;
}

tIDList tIDList::Copy() const {
    tIDList copy;
    copy.Default = Default;
    List_.ForEach([&copy](int32_t id, tNoData *) { copy.Add(id); });
    return copy;
}

}  // namespace korvalin
