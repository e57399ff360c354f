#pragma once
// tTree: a balanced search tree of (key object, data) pairs walked in ascending key order with
// tIterator. Keys are tKey_Abs objects compared by CompareKeys (byte by byte, case-sensitive, a
// prefix first); the tree owns a key once it is stored, the data is only referred to.
//
//     for (tIterator<T> it(tree); it.Key() != nullptr; it.Next()) Use(it.Data());

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace korvalin {

class tKey_Abs {
public:
    virtual ~tKey_Abs() = default;
    virtual uint16_t Length() const { return 0; }
    virtual unsigned char CharAt(uint16_t i) const { return 0; }   // 1-based
    virtual std::string AsString() const { return {}; }
};

// A text key of at most 255 characters.
class tKey_String : public tKey_Abs {
public:
    tKey_String() = default;
    explicit tKey_String(const std::string &s) { SetValue(s); }
    uint16_t Length() const override { return static_cast<uint16_t>(Value_.size()); }
    unsigned char CharAt(uint16_t i) const override;               // 0 outside 1..Length
    std::string AsString() const override { return Value_; }
    void SetValue(const std::string &s);
    const std::string &GetValue() const { return Value_; }
private:
    std::string Value_;
};

// 0 equal, 1 NewKey sorts before NodeKey, 2 NewKey sorts after.
int CompareKeys(const tKey_Abs &newKey, const tKey_Abs &nodeKey);

struct tKeyLess {
    bool operator()(const std::unique_ptr<tKey_Abs> &a, const std::unique_ptr<tKey_Abs> &b) const {
        return CompareKeys(*a, *b) == 1;
    }
};

template <class T>
class tTree {
public:
    using Map = std::map<std::unique_ptr<tKey_Abs>, T *, tKeyLess>;
    using Node = typename Map::const_iterator;

    // True when an equal key is present already: nothing is stored and Key is discarded.
    bool Insert(std::unique_ptr<tKey_Abs> key, T *data) {
        return !Items_.emplace(std::move(key), data).second;
    }
    bool Insert(const std::string &key, T *data) { return Insert(std::make_unique<tKey_String>(key), data); }
    bool IsEmpty() const { return Items_.empty(); }
    std::size_t Size() const { return Items_.size(); }
    Node FirstNode() const { return Items_.begin(); }
    Node NextNode(Node node) const { return node == Items_.end() ? node : std::next(node); }
    bool AtEnd(Node node) const { return node == Items_.end(); }

private:
    Map Items_;
};

template <class T>
class tIterator {
public:
    explicit tIterator(const tTree<T> &tree) : Tree_(tree), Current_(tree.FirstNode()) {}
    void First() { Current_ = Tree_.FirstNode(); }
    void Next() { Current_ = Tree_.NextNode(Current_); }
    // nullptr when there is no current node.
    T *Data() const { return Tree_.AtEnd(Current_) ? nullptr : Current_->second; }
    const tKey_Abs *Key() const { return Tree_.AtEnd(Current_) ? nullptr : Current_->first.get(); }
private:
    const tTree<T> &Tree_;
    typename tTree<T>::Node Current_;
};

}  // namespace korvalin
