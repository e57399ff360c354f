#pragma once
// Where the bulk of the model read at start lives: the text of the routing files and the link
// states of their areas. A hub's routing files name half a million links, and filling their arrays
// touches megabytes of fresh memory. The arena hands out pieces of a few large blocks of the
// platform's bulk memory (laid out for huge pages), so that filling them costs a few page faults
// instead of thousands. Pieces are never given back one by one: they go with their block when the
// arena ends, after every area. Once the blocks are used up (links added during the run), pieces
// come from the heap as usual.

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace korvalin {

class tBulkArena {
public:
    tBulkArena() = default;
    ~tBulkArena();
    tBulkArena(const tBulkArena &) = delete;
    tBulkArena &operator=(const tBulkArena &) = delete;

    // Adds a block for about `bytes` (a routing file about to be read and its links).
    void Reserve(std::size_t bytes);
    // A piece of the first block with room for it, nullptr when none has.
    void *Take(std::size_t bytes);
    bool Holds(const void *piece) const;

private:
    struct tBlock {
        char *Start;
        std::size_t Size;
        std::size_t Used;
    };
    std::vector<tBlock> Blocks;
};

// A std::allocator that takes from an arena while it has room (nullptr: the heap only).
template <class T>
class tBulkAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    tBulkAllocator() = default;
    explicit tBulkAllocator(tBulkArena *arena) : Arena(arena) {}
    template <class U>
    tBulkAllocator(const tBulkAllocator<U> &other) : Arena(other.Arena) {}

    T *allocate(std::size_t n) {
        if (Arena != nullptr) {
            if (void *piece = Arena->Take(n * sizeof(T))) return static_cast<T *>(piece);
        }
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t) {
        if (Arena != nullptr && Arena->Holds(p)) return;
        ::operator delete(p);
    }
    friend bool operator==(const tBulkAllocator &a, const tBulkAllocator &b) { return a.Arena == b.Arena; }

    tBulkArena *Arena = nullptr;
};

// A text kept in the arena (nil arena: on the heap).
using tBulkText = std::basic_string<char, std::char_traits<char>, tBulkAllocator<char>>;

}  // namespace korvalin
