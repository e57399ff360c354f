/*
 * Tests an address-keyed list of data pointers that carries one built-in cursor, read through
 * CurAddr and CurData. Find, First, Next and Sort all act on that cursor, so the order of checks
 * within a test matters. The lists hold pointers to locals of the test.
 */
#include "foundation/addr_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

// Uses the list's own cursor, so a complete walk leaves it past the end.
std::vector<std::string> Walk(tAddrList<int> &list) {
    std::vector<std::string> seen;
    for (bool ok = list.First(); ok; ok = list.Next()) seen.push_back(AddrToStr(list.CurAddr));
    return seen;
}

TEST(AddrListTest, AddingAnAddressAgainReplacesIt) {
    tAddrList<int> list;
    int a = 1, b = 2;
    list.Add({2, 333, 1, 0}, &a);
    list.Add({2, 333, 1, 0}, &b);
    ASSERT_TRUE(list.Find({2, 333, 1, 0}));
    // Checked before Walk, which would clear CurData.
    EXPECT_EQ(list.CurData, &b);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"2:333/1"}));
    EXPECT_EQ(list.Count, 1);
}

TEST(AddrListTest, WalkGroupsByFirstAppearanceUntilSorted) {
    tAddrList<int> list;
    int x = 0;
    list.Add({2, 1, 2, 0}, &x);
    list.Add({1, 1, 1, 0}, &x);
    list.Add({2, 1, 1, 0}, &x);
    // Zone 2 came first, so 2:1/1, though added last, precedes 1:1/1.
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"2:1/2", "2:1/1", "1:1/1"}));
    list.Sort();
    // Sort also puts the cursor on the first entry.
    EXPECT_EQ(AddrToStr(list.CurAddr), "1:1/1");
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"1:1/1", "2:1/1", "2:1/2"}));
}

TEST(AddrListTest, WalkCrossesEveryLevel) {
    tAddrList<int> list;
    int x = 0;
    for (TFTNAddr a : {TFTNAddr{2, 5, 1, 0}, TFTNAddr{2, 5, 1, 3}, TFTNAddr{2, 5, 2, 0},
                       TFTNAddr{2, 6, 1, 0}, TFTNAddr{3, 1, 1, 1}})
        list.Add(a, &x);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"2:5/1", "2:5/1.3", "2:5/2", "2:6/1", "3:1/1.1"}));
    EXPECT_EQ(list.CurData, nullptr);
    EXPECT_EQ(list.CurAddr, TFTNAddr{});
}

TEST(AddrListTest, FindNeedsAllFourNumbers) {
    tAddrList<int> list;
    int x = 0;
    list.Add({2, 5, 1, 3}, &x);
    EXPECT_FALSE(list.Find({2, 5, 1, 0}));
    EXPECT_EQ(list.CurData, nullptr);
    // A failed Find leaves Next nothing to continue from.
    EXPECT_FALSE(list.Next());
    EXPECT_TRUE(list.Find({2, 5, 1, 3}));
    EXPECT_FALSE(list.Next());
}

TEST(AddrListTest, EmptyListWalksNothing) {
    tAddrList<int> list;
    EXPECT_FALSE(list.First());
    list.Sort();
    EXPECT_EQ(list.CurData, nullptr);
}

}  // namespace
}  // namespace korvalin
