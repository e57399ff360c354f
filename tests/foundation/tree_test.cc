/*
 * Checks a tree with string keys mainly by inserting keys and walking them with an iterator, which
 * has to deliver them in ascending byte order. The comparison that decides this order and the key
 * string with its length limit are also tested on their own. Trees are built anew in each test, so
 * no state passes between tests.
 */
#include "foundation/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

std::vector<std::string> Walk(const tTree<int> &tree) {
    std::vector<std::string> keys;
    // A new iterator already stands on the smallest key, and a null Key ends the walk. Data cannot
    // serve as the end mark, because some tests insert null data.
    for (tIterator<int> it(tree); it.Key() != nullptr; it.Next()) keys.push_back(it.Key()->AsString());
    return keys;
}

TEST(TreeTest, WalkIsAscendingAndDuplicatesAreRefused) {
    tTree<int> tree;
    int b = 2, a = 1, c = 3, again = 9;
    // Insert returns true when the key was already there, so false means a new node.
    EXPECT_FALSE(tree.Insert("b", &b));
    EXPECT_FALSE(tree.Insert("a", &a));
    EXPECT_FALSE(tree.Insert("c", &c));
    EXPECT_TRUE(tree.Insert("a", &again));
    EXPECT_EQ(Walk(tree), (std::vector<std::string>{"a", "b", "c"}));
    tIterator<int> it(tree);
    EXPECT_EQ(it.Data(), &a);   // the first data stays
}

TEST(TreeTest, KeysCompareByteByByte) {
    tTree<int> tree;
    // The byte 0x81 has to sort last, which holds only if bytes compare as unsigned; as a signed
    // char it would be negative and come before "B".
    for (const char *key : {"abc", "a", "B", "ab", "", "\x81x"}) tree.Insert(key, nullptr);
    EXPECT_EQ(Walk(tree), (std::vector<std::string>{"", "B", "a", "ab", "abc", "\x81x"}));
}

TEST(TreeTest, CompareKeysResults) {
    // The result describes the new key: 0 is equal, 1 smaller, 2 greater. A key that is a prefix
    // of the other is the smaller one, so "ab" against "abc" gives 1.
    struct Case { const char *newKey, *nodeKey; int expected; };
    for (Case c : {Case{"", "", 0}, Case{"", "a", 1}, Case{"a", "", 2}, Case{"B", "a", 1},
                   Case{"ab", "abc", 1}, Case{"abc", "ab", 2}, Case{"abc", "abc", 0},
                   Case{"\xff", "a", 2}}) {
        EXPECT_EQ(CompareKeys(tKey_String(c.newKey), tKey_String(c.nodeKey)), c.expected)
            << c.newKey << " vs " << c.nodeKey;
    }
}

TEST(TreeTest, KeyStringCharAt) {
    tKey_String key("ab");
    EXPECT_EQ(key.Length(), 2);
    // Positions count from 1; 0 and positions past the end yield 0.
    EXPECT_EQ(key.CharAt(1), 'a');
    EXPECT_EQ(key.CharAt(3), 0);
    EXPECT_EQ(key.CharAt(0), 0);
    key.SetValue(std::string(300, 'z'));
    EXPECT_EQ(key.GetValue().size(), 255u);
}

TEST(TreeTest, ManyIncreasingKeysWalkInOrder) {
    tTree<int> tree;
    for (int i = 0; i < 1000; ++i) {
        char key[8];
        // The zero padding makes byte order agree with number order; without it "10" would sort
        // before "9".
        snprintf(key, sizeof key, "%04d", i);
        tree.Insert(key, nullptr);
    }
    std::vector<std::string> keys = Walk(tree);
    ASSERT_EQ(keys.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(TreeTest, EmptyTreeWalkEndsAtOnce) {
    tTree<int> tree;
    EXPECT_TRUE(tree.IsEmpty());
    tIterator<int> it(tree);
    EXPECT_EQ(it.Key(), nullptr);
    EXPECT_EQ(it.Data(), nullptr);
}

}  // namespace
}  // namespace korvalin
