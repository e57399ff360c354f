#pragma once
// The cursor list underneath tListBase (integer keys) and tStrListBase (text keys): elements in
// insertion order, each a key and a data pointer, with one built-in cursor whose data the derived
// list mirrors into its public fields after every positioning call.
//
// Keys are not unique. Every key has a chain of its elements in list order, so a search is a hash
// lookup and a removal is constant time, and "the first element with this key" stays correct after
// removals and after the stable sort (which never reorders equal keys).
//
// An element either only refers to its data (Add with a plain pointer) or owns it (Add with a
// unique_ptr, AddCopy); owned data goes with its element.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvalin::detail {

// Derived provides: static K NormalizeKey(const K &) and void SyncKey(const K *key) (nullptr: no
// cursor).
template <class Derived, class K, class T>
class tKeyedList {
public:
    int32_t Count = 0;       // number of elements
    T *CurData = nullptr;    // data of the cursor element, nullptr without a cursor

    tKeyedList() = default;
    // Only frees: the derived list's fields are gone by now, so the cursor is not synced.
    ~tKeyedList() { FreeNodes(); }
    tKeyedList(const tKeyedList &) = delete;
    tKeyedList &operator=(const tKeyedList &) = delete;
    tKeyedList(tKeyedList &&other) noexcept { Steal(other); }
    tKeyedList &operator=(tKeyedList &&other) noexcept {
        if (this != &other) {
            Clear();
            Steal(other);
        }
        return *this;
    }

    // Appends an element that refers to Data without owning it; the cursor goes on it.
    void Add(const K &key, T *data) { Link(Derived::NormalizeKey(key), data, nullptr); }
    // Appends an element that owns Data.
    void Add(const K &key, std::unique_ptr<T> data) {
        T *raw = data.get();
        Link(Derived::NormalizeKey(key), raw, std::move(data));
    }
    // Appends an element owning a copy of Value.
    void AddCopy(const K &key, const T &value) { Add(key, std::make_unique<T>(value)); }

    // A cursor already on an element with Key stays there; else the first element with Key.
    bool Search(const K &key) {
        K normal = Derived::NormalizeKey(key);
        if (Cursor_ != nullptr && Cursor_->Key == normal) return true;
        auto found = Index_.find(normal);
        SetCursor(found == Index_.end() ? nullptr : found->second.Head);
        return Cursor_ != nullptr;
    }
    bool First() { return SetCursor(Head_); }
    bool Last() { return SetCursor(Tail_); }
    // Without a cursor nothing changes; past the end the cursor is cleared.
    bool Next() { return Cursor_ != nullptr && SetCursor(Cursor_->Next); }
    bool Prev() { return Cursor_ != nullptr && SetCursor(Cursor_->Prev); }

    void Clear() {
        FreeNodes();
        Head_ = Tail_ = nullptr;
        Index_.clear();
        Count = 0;
        Sorted_ = true;
        SetCursor(nullptr);
    }
    void RemoveAll() { Clear(); }

    // Removes the cursor element (the only element of a one-element list, wherever the cursor
    // is); the cursor moves to the following element, or to the preceding one at the end.
    // Without a cursor on a longer list nothing happens.
    void DeleteCurrent() {
        if (Count == 0) return;
        Node *victim = Count == 1 ? Head_ : Cursor_;
        if (victim == nullptr) return;
        Node *next = victim->Next != nullptr ? victim->Next : victim->Prev;
        Unlink(victim);
        delete victim;
        SetCursor(next);
    }

    // Stable sort by key when the list is not known to be sorted, then First.
    void Sort() {
        if (!Sorted_ && Count > 1) {
            std::vector<Node *> nodes;
            nodes.reserve(Count);
            for (Node *node = Head_; node != nullptr; node = node->Next) nodes.push_back(node);
            std::stable_sort(nodes.begin(), nodes.end(),
                             [](const Node *a, const Node *b) { return a->Key < b->Key; });
            Node *prev = nullptr;
            for (Node *node : nodes) {
                node->Prev = prev;
                if (prev != nullptr) prev->Next = node;
                prev = node;
            }
            nodes.back()->Next = nullptr;
            Head_ = nodes.front();
            Tail_ = nodes.back();
        }
        Sorted_ = true;
        First();
    }

    bool IsSorted() const { return Sorted_; }
    bool HasCursor() const { return Cursor_ != nullptr; }

    // Data of the first element with Key, leaving the cursor alone; nullptr when there is none.
    T *Lookup(const K &key) const {
        auto found = Index_.find(Derived::NormalizeKey(key));
        return found == Index_.end() ? nullptr : found->second.Head->Data;
    }
    bool Contains(const K &key) const { return Index_.count(Derived::NormalizeKey(key)) != 0; }

    // Visits every element in list order without touching the cursor: F(const K &key, T *data).
    template <class F>
    void ForEach(F &&visit) const {
        for (Node *node = Head_; node != nullptr; node = node->Next) visit(node->Key, node->Data);
    }

protected:
    struct Node {
        K Key;
        T *Data = nullptr;
        std::unique_ptr<T> Owned;
        Node *Prev = nullptr;
        Node *Next = nullptr;
        Node *PrevSame = nullptr;   // chain of the elements with the same key
        Node *NextSame = nullptr;
    };

private:
    struct Chain {
        Node *Head = nullptr;
        Node *Tail = nullptr;
    };

    void FreeNodes() {
        Node *node = Head_;
        while (node != nullptr) {
            Node *next = node->Next;
            delete node;
            node = next;
        }
    }

    bool SetCursor(Node *node) {
        Cursor_ = node;
        CurData = node != nullptr ? node->Data : nullptr;
        static_cast<Derived *>(this)->SyncKey(node != nullptr ? &node->Key : nullptr);
        return node != nullptr;
    }

    void Link(K key, T *data, std::unique_ptr<T> owned) {
        Node *node = new Node{std::move(key), data, std::move(owned)};
        if (Tail_ != nullptr && !(Tail_->Key < node->Key)) Sorted_ = false;
        node->Prev = Tail_;
        if (Tail_ != nullptr) Tail_->Next = node; else Head_ = node;
        Tail_ = node;
        Chain &chain = Index_[node->Key];
        node->PrevSame = chain.Tail;
        if (chain.Tail != nullptr) chain.Tail->NextSame = node; else chain.Head = node;
        chain.Tail = node;
        ++Count;
        SetCursor(node);
    }

    void Unlink(Node *node) {
        if (node->Prev != nullptr) node->Prev->Next = node->Next; else Head_ = node->Next;
        if (node->Next != nullptr) node->Next->Prev = node->Prev; else Tail_ = node->Prev;
        auto found = Index_.find(node->Key);
        Chain &chain = found->second;
        if (node->PrevSame != nullptr) node->PrevSame->NextSame = node->NextSame; else chain.Head = node->NextSame;
        if (node->NextSame != nullptr) node->NextSame->PrevSame = node->PrevSame; else chain.Tail = node->PrevSame;
        if (chain.Head == nullptr) Index_.erase(found);
        if (Cursor_ == node) Cursor_ = nullptr;
        --Count;
    }

    void Steal(tKeyedList &other) {
        Head_ = std::exchange(other.Head_, nullptr);
        Tail_ = std::exchange(other.Tail_, nullptr);
        Cursor_ = std::exchange(other.Cursor_, nullptr);
        Index_ = std::move(other.Index_);
        other.Index_.clear();
        Sorted_ = std::exchange(other.Sorted_, true);
        Count = std::exchange(other.Count, 0);
        CurData = std::exchange(other.CurData, nullptr);
        // The derived lists' key fields are moved by their own (defaulted) move operations.
    }

    Node *Head_ = nullptr;
    Node *Tail_ = nullptr;
    Node *Cursor_ = nullptr;
    bool Sorted_ = true;
    std::unordered_map<K, Chain> Index_;
};

}  // namespace korvalin::detail
