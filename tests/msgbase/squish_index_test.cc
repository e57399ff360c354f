// The in-memory Squish index: loading with its checks, lookups by id, changes, and writing back.

#include "msgbase/squish_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"

namespace korvalin {
namespace {

// The entries go through the driver's own encoder, so these tests compare content and order. The
// length is passed to append because the raw bytes contain NULs.
std::string IndexBytes(const std::vector<tSqiEntry> &entries) {
    std::string bytes;
    for (const tSqiEntry &e : entries) {
        uint8_t raw[kSqiEntrySize];
        EncodeSqiEntry(e, raw);
        bytes.append(reinterpret_cast<const char *>(raw), kSqiEntrySize);
    }
    return bytes;
}

// Offset and hash are derived from the id, so an entry that ends up in the wrong place is noticed:
// id 3 gives offset 556 and hash 9.
std::vector<tSqiEntry> Entries(const std::vector<uint32_t> &ids) {
    std::vector<tSqiEntry> v;
    for (uint32_t id : ids) v.push_back(tSqiEntry{static_cast<int32_t>(256 + id * 100), id, id * 3});
    return v;
}

class SquishIndex : public ::testing::Test {
protected:
    // The result of the load is kept and not asserted, since some tests expect a refusal. A failed
    // ASSERT leaves only this function, and LoadResult then stays at -1.
    void Use(const std::vector<tSqiEntry> &entries, int32_t numMsgs) {
        Dir.Write("base.sqi", IndexBytes(entries));
        ASSERT_TRUE(SqiNew(Cache));
        ASSERT_EQ(SqiOpen(Dir.Path("base"), Cache.get()), 0);
        LoadResult = SqiLoad(numMsgs, Cache.get());
    }
    void TearDown() override { SqiDispose(Cache); }

    tTempDir Dir;
    std::unique_ptr<tSqiCache> Cache;
    int32_t LoadResult = -1;
};

// The count in the base header decides, not the file's size: two of the ten entries are left out.
// The capacity is the 8 loaded entries plus 100 spare ones.
TEST_F(SquishIndex, LoadsNoMoreEntriesThanTheBaseHeaderCounts) {
    Use(Entries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 8);
    EXPECT_EQ(LoadResult, 0);
    EXPECT_EQ(Cache->Count, 8);
    EXPECT_EQ(Cache->Capacity, 108);
    EXPECT_EQ(SqiLastId(Cache.get()), 8);
}

// Ids must strictly rise, as the binary search relies on it, so even a repeated 5 is refused.
// Nothing of the index is kept then.
TEST_F(SquishIndex, IdsOutOfOrderRefuseTheIndex) {
    Use(Entries({1, 5, 5}), 3);
    EXPECT_EQ(LoadResult, kSqiErrOrder);
    EXPECT_FALSE(SqiLoaded(Cache.get()));
    EXPECT_EQ(Cache->Count, 0);
    EXPECT_EQ(SqiIdAt(1, Cache.get()), -1);
}

TEST_F(SquishIndex, LoadNeedsAnOpenFile) {
    ASSERT_TRUE(SqiNew(Cache));
    EXPECT_EQ(SqiLoad(5, Cache.get()), kSqiErrNotOpen);
    EXPECT_EQ(SqiOpen(Dir.Path("missing"), Cache.get()), kDosFileNotFound);
}

TEST_F(SquishIndex, FindsByIdWithBinarySearch) {
    Use(Entries({1, 3, 5, 9}), 4);
    struct tCase {
        int32_t Id;
        int32_t Position;
        bool Found;
    };
    // Positions count from 1. If the id is missing, the position is that of the next higher one: 4
    // gives 3, where id 5 stands, and 10 gives 5, one behind the last.
    for (const tCase &c : std::vector<tCase>{{4, 3, false}, {5, 3, true}, {10, 5, false}, {0, 1, true}, {1, 1, true}}) {
        SCOPED_TRACE(c.Id);
        int32_t pos = 0;
        EXPECT_EQ(SqiFindFirst(pos, c.Id, Cache.get()), c.Found);
        EXPECT_EQ(pos, c.Position);
    }
    int32_t pos = 0;
    EXPECT_TRUE(SqiFindAfter(pos, 5, Cache.get()));
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(SqiFindAfter(pos, 9, Cache.get()));
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(SqiOffsetAt(2, Cache.get()), 556);
    EXPECT_EQ(SqiOffsetAt(0, Cache.get()), -1);
    EXPECT_EQ(SqiOffsetAt(5, Cache.get()), -1);
}

TEST_F(SquishIndex, RemoveClosesTheGap) {
    Use(Entries({1, 2, 3, 4}), 4);
    SqiRemove(2, Cache.get());
    ASSERT_EQ(Cache->Count, 3);
    EXPECT_EQ(SqiIdAt(1, Cache.get()), 1);
    EXPECT_EQ(SqiIdAt(2, Cache.get()), 3);
    EXPECT_EQ(SqiIdAt(3, Cache.get()), 4);
    // A position outside the index is ignored.
    SqiRemove(7, Cache.get());
    EXPECT_EQ(Cache->Count, 3);
}

TEST_F(SquishIndex, WriteShortensTheFileToTheEntriesLeft) {
    Use(Entries({1, 2, 3, 4}), 4);
    SqiRemove(1, Cache.get());
    // The arguments run hash, id, offset, position, while tSqiEntry starts with the offset. After
    // the removal position 2 holds id 3.
    SqiSetEntry(0x80000000u, 3, 999, 2, Cache.get());
    ASSERT_EQ(SqiWrite(Cache.get()), 0);
    std::vector<tSqiEntry> expected = Entries({2, 3, 4});
    expected[1] = tSqiEntry{999, 3, 0x80000000u};
    EXPECT_EQ(Dir.Read("base.sqi"), IndexBytes(expected));
}

TEST_F(SquishIndex, FlushWritesOnlyWhatTheFileLacks) {
    Use(Entries({1, 2, 3, 4, 5}), 3);  // the header counts three: the last two go at the flush
    ASSERT_EQ(LoadResult, 0);
    ASSERT_EQ(SqiFlush(Cache.get()), 0);
    EXPECT_EQ(Dir.Read("base.sqi"), IndexBytes(Entries({1, 2, 3})));
    // With nothing changed since the last flush, this succeeds without work to do.
    EXPECT_EQ(SqiFlush(Cache.get()), 0);
    ASSERT_TRUE(SqiAppend(9, 7, 1000, Cache.get()));
    SqiSetEntry(8, 2, 556, 2, Cache.get());
    ASSERT_EQ(SqiFlush(Cache.get()), 0);
    std::vector<tSqiEntry> expected = Entries({1, 2, 3});
    expected[1] = tSqiEntry{556, 2, 8};
    expected.push_back(tSqiEntry{1000, 7, 9});
    EXPECT_EQ(Dir.Read("base.sqi"), IndexBytes(expected));
    // A removal at the front moves all later entries, so the flush must rewrite them and also cut
    // the file by one entry.
    SqiRemove(1, Cache.get());
    ASSERT_EQ(SqiFlush(Cache.get()), 0);
    expected.erase(expected.begin());
    EXPECT_EQ(Dir.Read("base.sqi"), IndexBytes(expected));
}

// The 250 entries exceed the 100 spare ones, so SqiAppend has to enlarge the array and keep what
// it holds.
TEST_F(SquishIndex, AppendsBeyondTheSpareRoomOfOneLoad) {
    Use({}, 0);
    ASSERT_EQ(LoadResult, 0);
    EXPECT_EQ(Cache->Capacity, kSqiSpare);
    for (uint32_t id = 1; id <= 250; ++id) ASSERT_TRUE(SqiAppend(0, id, 256, Cache.get())) << id;
    EXPECT_EQ(SqiLastId(Cache.get()), 250);
}

TEST(SquishHashTest, FoldsCaseAndCarriesTheReceivedMark) {
    EXPECT_EQ(SquishHash("SYSOP", false), SquishHash("sysop", false));
    EXPECT_EQ(SquishHash("Sysop", true), SquishHash("sysop", false) | 0x80000000u);
    // Folding covers letters beyond ASCII too: 0xC4 and 0xE4 are the capital and small A umlaut in
    // Latin-1.
    EXPECT_EQ(SquishHash("\xC4rger", false), SquishHash("\xE4rger", false));
    EXPECT_EQ(SquishHash("", false), 0u);
    EXPECT_EQ(SquishHash("a", false), 0x61u);
    // Each character is added to 16 times the hash so far: 0x610 + 0x62 = 0x672.
    EXPECT_EQ(SquishHash("ab", false), 0x61u * 16 + 0x62u);
    // Long names fold their top bits back in and never set bit 31 on their own.
    EXPECT_EQ(SquishHash("A very long name indeed for hashing", false) & 0x80000000u, 0u);
}

}  // namespace
}  // namespace korvalin
