#pragma once
// tStrListBase / tStrList: the text-keyed twin of tListBase. Keys are stored upper-cased (ASCII
// letters only) and cut to 255 characters, so every key comparison ignores ASCII letter case and
// is otherwise exact; sorting is by the bytes of the upper-cased keys, a prefix first. After every
// positioning call the caller reads Count, CurData and CurKey (the stored, upper-cased key).

#include <memory>
#include <string>

#include "foundation/keyed_list.h"
#include "foundation/strings.h"

namespace korvalin {

template <class T>
class tStrListBase : public detail::tKeyedList<tStrListBase<T>, std::string, T> {
public:
    std::string CurKey;   // key of the cursor element, empty without a cursor

    // Inherited: Add(Key, T*), Add(Key, unique_ptr<T>), AddCopy(Key, const T&), Search, First,
    // Next, Clear, DeleteCurrent, Sort, IsSorted, Lookup, Contains, ForEach.

private:
    friend class detail::tKeyedList<tStrListBase<T>, std::string, T>;
    static std::string NormalizeKey(const std::string &key) { return UpperStr(CutStr(key)); }
    void SyncKey(const std::string *key) {
        if (key != nullptr) CurKey = *key; else CurKey.clear();
    }
};

// The class callers create; it adds nothing.
template <class T>
class tStrList : public tStrListBase<T> {};

}  // namespace korvalin
