#pragma once
// Where the link states of the areas read at start live: a hub's routing files name half a million
// links, and filling their arrays touches megabytes of fresh memory. The arena hands the arrays
// out in pieces from a few large blocks of the platform's bulk memory (laid out for huge pages),
// so that filling them costs a few page faults instead of thousands. Pieces are never given back
// one by one: they go with their block when the arena ends, after every area. Once the blocks are
// used up (links added during the run), pieces come from the heap as usual.

#include <cstddef>
#include <new>
#include <vector>

namespace korvalin {

class tLinkArena {
public:
    tLinkArena() = default;
    ~tLinkArena();
    tLinkArena(const tLinkArena &) = delete;
    tLinkArena &operator=(const tLinkArena &) = delete;

    // Adds a block for about `bytes` of link arrays (a routing file about to be read).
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
class tLinkAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    tLinkAllocator() = default;
    explicit tLinkAllocator(tLinkArena *arena) : Arena(arena) {}
    template <class U>
    tLinkAllocator(const tLinkAllocator<U> &other) : Arena(other.Arena) {}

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
    friend bool operator==(const tLinkAllocator &a, const tLinkAllocator &b) { return a.Arena == b.Arena; }

    tLinkArena *Arena = nullptr;
};

}  // namespace korvalin
