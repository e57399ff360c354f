#include "config/bulk_arena.h"

#include "foundation/platform.h"

namespace korvalin {

namespace {

constexpr std::size_t kPieceAlign = 16;

// Bulk memory always comes from, and goes back to, the real platform: a test's fake installed in
// between must not receive a block it did not hand out.
tPlatform &BulkPlatform() { return RealPlatform(); }

}  // namespace

tBulkArena::~tBulkArena() {
    for (const tBlock &block : Blocks) BulkPlatform().ReleaseBulk(block.Start, block.Size);
}

void tBulkArena::Reserve(std::size_t bytes) {
    if (bytes == 0) return;
    void *block = BulkPlatform().ReserveBulk(bytes);
    if (block == nullptr) return;
    Blocks.push_back({static_cast<char *>(block), bytes, 0});
}

void *tBulkArena::Take(std::size_t bytes) {
    const std::size_t size = (bytes + kPieceAlign - 1) / kPieceAlign * kPieceAlign;
    for (tBlock &block : Blocks) {
        if (size > block.Size - block.Used) continue;
        void *piece = block.Start + block.Used;
        block.Used += size;
        return piece;
    }
    return nullptr;
}

bool tBulkArena::Holds(const void *piece) const {
    const char *p = static_cast<const char *>(piece);
    for (const tBlock &block : Blocks)
        if (p >= block.Start && p < block.Start + block.Size) return true;
    return false;
}

}  // namespace korvalin
