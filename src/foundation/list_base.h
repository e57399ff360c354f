#pragma once
// tListBase / tList: the program's universal collection, (32-bit id, data) pairs in insertion
// order with one built-in cursor. After every positioning call the caller reads Count, CurData
// and CurID directly:
//
//     for (bool ok = list.First(); ok; ok = list.Next()) Use(list.CurID, list.CurData);
//     if (list.Search(id)) ...                      // first element with that id
//
// Ids are whatever the caller keys by and need not be unique; Search followed by Next visits
// neighbours with the same id, because Search keeps a cursor that already sits on that id.
// Elements added with a plain pointer are only referred to; elements added with a unique_ptr or
// by AddCopy own their data.

#include <cstdint>
#include <memory>

#include "foundation/keyed_list.h"

namespace korvalin {

template <class T>
class tListBase : public detail::tKeyedList<tListBase<T>, int32_t, T> {
public:
    int32_t CurID = 0;   // id of the cursor element, 0 without a cursor

    // Inherited: Add(ID, T*), Add(ID, unique_ptr<T>), AddCopy(ID, const T&), Search, First, Last,
    // Next, Prev, Clear, RemoveAll, DeleteCurrent, Sort, IsSorted, Lookup, Contains, ForEach.

private:
    friend class detail::tKeyedList<tListBase<T>, int32_t, T>;
    static int32_t NormalizeKey(int32_t id) { return id; }
    void SyncKey(const int32_t *id) { CurID = id != nullptr ? *id : 0; }
};

// Numbers its elements 1, 2, 3, ... in the order they are appended (id = Count + 1).
template <class T>
class tList : public tListBase<T> {
public:
    void Append(T *data) { this->Add(this->Count + 1, data); }
    void Append(std::unique_ptr<T> data) { this->Add(this->Count + 1, std::move(data)); }
    void AppendCopy(const T &value) { this->AddCopy(this->Count + 1, value); }
};

// Element type of a list whose ids are all it holds.
struct tNoData {};

}  // namespace korvalin
