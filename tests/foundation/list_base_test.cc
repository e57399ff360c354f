/*
 * Checks a list of items with integer ids that is walked through one cursor, visible as CurID and
 * CurData. Adding, stepping, searching, sorting and deleting all move that cursor, so most tests
 * check where it ends up as well as what the list holds. Ids may repeat, and equal ones keep the
 * order in which they were added. The last two tests cover the variant that numbers its items
 * itself and the speed of a large list.
 */
#include "foundation/list_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

struct Item {
    std::string Name;
};

// The ids of the list in order, walked with the cursor.
std::vector<int32_t> Ids(tListBase<Item> &list) {
    std::vector<int32_t> ids;
    // Walking moves the list's own cursor and runs it off the end, so callers must place it again
    // before they use it.
    for (bool ok = list.First(); ok; ok = list.Next()) ids.push_back(list.CurID);
    return ids;
}

std::vector<std::string> Names(tListBase<Item> &list) {
    std::vector<std::string> names;
    for (bool ok = list.First(); ok; ok = list.Next()) names.push_back(list.CurData->Name);
    return names;
}

class ListBaseTest : public ::testing::Test {
protected:
    void Fill(std::initializer_list<std::pair<int32_t, const char *>> items) {
        // AddCopy stores a copy, so the temporary Item may go away. The cursor ends on the last
        // item added.
        for (auto [id, name] : items) list.AddCopy(id, Item{name});
    }
    tListBase<Item> list;
};

TEST_F(ListBaseTest, EmptyListHasNoCursor) {
    EXPECT_EQ(list.Count, 0);
    // An empty list counts as sorted.
    EXPECT_TRUE(list.IsSorted());
    EXPECT_FALSE(list.First());
    EXPECT_FALSE(list.Last());
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.CurData, nullptr);
    // Without a cursor the id reads 0, but 0 is also a usable id, as the sort test shows, so the
    // result of the call is the better sign.
    EXPECT_EQ(list.CurID, 0);
    list.DeleteCurrent();  // nothing to remove
    EXPECT_EQ(list.Count, 0);
}

TEST_F(ListBaseTest, AddPutsCursorOnNewElement) {
    Item external{"ext"};
    // Adding by pointer leaves ownership with the caller: the item must stay alive while the list
    // refers to it, and the list must not free it.
    list.Add(7, &external);
    EXPECT_EQ(list.Count, 1);
    EXPECT_EQ(list.CurID, 7);
    EXPECT_EQ(list.CurData, &external);   // referred to, not copied
    list.AddCopy(8, Item{"copy"});
    EXPECT_EQ(list.CurID, 8);
    EXPECT_NE(list.CurData, nullptr);
    EXPECT_EQ(list.CurData->Name, "copy");
}

TEST_F(ListBaseTest, DuplicateIdsAreFoundOldestFirstAndSearchKeepsCursor) {
    Fill({{1, "a"}, {5, "old"}, {5, "new"}, {9, "z"}});
    list.First();
    ASSERT_TRUE(list.Search(5));
    EXPECT_EQ(list.CurData->Name, "old");
    // Further items with the same id are reached by stepping on from the first one found.
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.CurData->Name, "new");
    // The cursor sits on an element with id 5: Search stays there instead of going back.
    ASSERT_TRUE(list.Search(5));
    EXPECT_EQ(list.CurData->Name, "new");
}

TEST_F(ListBaseTest, SearchMissClearsCursor) {
    Fill({{1, "a"}});
    EXPECT_FALSE(list.Search(2));
    EXPECT_EQ(list.CurData, nullptr);
    EXPECT_EQ(list.CurID, 0);
    EXPECT_FALSE(list.Next());   // no cursor: nothing changes
    EXPECT_EQ(list.CurID, 0);
}

TEST_F(ListBaseTest, NextPastEndClearsCursorAndStaysFalse) {
    Fill({{1, "a"}, {2, "b"}});
    ASSERT_TRUE(list.Last());
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.CurData, nullptr);
    // Once off the end, neither Next nor Prev finds a way back in; First, Last or a successful
    // Search is needed.
    EXPECT_FALSE(list.Next());
    EXPECT_FALSE(list.Prev());
    ASSERT_TRUE(list.Last());
    ASSERT_TRUE(list.Prev());
    EXPECT_EQ(list.CurID, 1);
    EXPECT_FALSE(list.Prev());
    EXPECT_EQ(list.CurID, 0);
}

TEST_F(ListBaseTest, SortedFlagFollowsStrictlyAscendingAdds) {
    Fill({{1, "a"}, {2, "b"}, {3, "c"}});
    EXPECT_TRUE(list.IsSorted());
    // An equal id is enough to clear the flag, since sorted here means strictly ascending.
    Fill({{3, "c2"}});
    EXPECT_FALSE(list.IsSorted());
    Fill({{2, "b2"}});
    list.Sort();
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(list.CurID, 1);   // Sort ends on the first element
    // Equal ids keep the order of their adding, so "b" stays ahead of "b2". The flag was set again
    // by Sort even though ids repeat.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "b2", "c", "c2"}));
}

TEST_F(ListBaseTest, SortIsSignedAndStable) {
    // Compared as unsigned numbers, -2 would sort behind 3; the names tell apart the items with
    // equal ids.
    Fill({{3, "x1"}, {-2, "neg"}, {3, "x2"}, {0, "zero"}, {-2, "neg2"}, {3, "x3"}});
    list.Sort();
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{-2, -2, 0, 3, 3, 3}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"neg", "neg2", "zero", "x1", "x2", "x3"}));
    // Search still finds the first of equal ids after the reordering.
    list.First();
    ASSERT_TRUE(list.Search(3));
    EXPECT_EQ(list.CurData->Name, "x1");
}

TEST_F(ListBaseTest, DeleteCurrentMovesCursorToFollowingOrPreceding) {
    Fill({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    ASSERT_TRUE(list.Search(2));
    list.DeleteCurrent();          // middle: to the following element
    EXPECT_EQ(list.CurID, 3);
    ASSERT_TRUE(list.First());
    list.DeleteCurrent();          // first: the following one becomes first
    EXPECT_EQ(list.CurID, 3);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 4}));
    // Ids has just run the cursor off the end, so it is placed again before the delete.
    ASSERT_TRUE(list.Last());
    list.DeleteCurrent();          // last: to the preceding one
    EXPECT_EQ(list.CurID, 3);
    EXPECT_EQ(list.Count, 1);
}

TEST_F(ListBaseTest, RepeatedDeleteAfterLastTrimsFromTheEnd) {
    Fill({{1, "a"}, {2, "b"}, {3, "c"}});
    ASSERT_TRUE(list.Last());
    list.DeleteCurrent();
    // The first delete took 3 and moved the cursor back to 2, so this one removes 2 and leaves 1.
    list.DeleteCurrent();
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1}));
}

TEST_F(ListBaseTest, DeleteOnOneElementListEmptiesItWithoutCursor) {
    Fill({{1, "a"}});
    list.Next();                   // cursor moved off the element
    EXPECT_EQ(list.CurData, nullptr);
    // A single item is removed even without a cursor; a longer list, in the next test, is left
    // alone in that case.
    list.DeleteCurrent();
    EXPECT_EQ(list.Count, 0);
    EXPECT_FALSE(list.First());
}

TEST_F(ListBaseTest, DeleteWithoutCursorOnLongerListDoesNothing) {
    Fill({{1, "a"}, {2, "b"}});
    // A search without a hit clears the cursor, which sets up the case to be checked.
    list.Search(9);
    list.DeleteCurrent();
    EXPECT_EQ(list.Count, 2);
}

TEST_F(ListBaseTest, DeletedDuplicateLeavesNextOneFindable) {
    Fill({{5, "first"}, {6, "x"}, {5, "second"}, {5, "third"}});
    list.First();
    ASSERT_TRUE(list.Search(5));
    // Removes "first" and moves on to id 6. Lookups by id must then lead to "second", the oldest
    // one left.
    list.DeleteCurrent();
    list.First();                  // leave the id so Search starts over
    ASSERT_TRUE(list.Search(5));
    EXPECT_EQ(list.CurData->Name, "second");
    EXPECT_TRUE(list.Contains(5));
    EXPECT_EQ(list.Lookup(5)->Name, "second");
    EXPECT_FALSE(list.Contains(7));
}

TEST_F(ListBaseTest, ClearEmptiesAndListStartsAgain) {
    Fill({{1, "a"}, {2, "b"}});
    list.Search(2);
    list.Clear();
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.CurData, nullptr);
    EXPECT_EQ(list.CurID, 0);
    EXPECT_FALSE(list.First());
    EXPECT_FALSE(list.Last());
    // Clearing must also empty whatever Search looks ids up in, or it would lead to an item that
    // is gone.
    EXPECT_FALSE(list.Search(1));
    Fill({{4, "d"}});
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{4}));
}

TEST_F(ListBaseTest, ForEachLeavesCursorAlone) {
    Fill({{1, "a"}, {2, "b"}, {3, "c"}});
    list.Search(2);
    std::string seen;
    // Visits the items in order without using the cursor, so it can run in the middle of a walk.
    list.ForEach([&](int32_t, Item *item) { seen += item->Name; });
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(list.CurID, 2);
}

TEST_F(ListBaseTest, MovedListKeepsElementsAndCursor) {
    Fill({{1, "a"}, {2, "b"}});
    list.Search(2);
    tListBase<Item> moved = std::move(list);
    EXPECT_EQ(moved.Count, 2);
    EXPECT_EQ(moved.CurID, 2);
    EXPECT_EQ(moved.CurData->Name, "b");
    // The list moved from is empty and can still be called, which the language alone does not
    // promise for a class.
    EXPECT_EQ(list.Count, 0);
    EXPECT_FALSE(list.First());
}

TEST(ListTest, AppendNumbersFromOne) {
    tList<Item> list;
    list.AppendCopy(Item{"a"});
    // A unique_ptr hands the item over to the list, while the plain pointer below only refers to
    // one that stays with its owner.
    list.Append(std::make_unique<Item>(Item{"b"}));
    Item external{"c"};
    list.Append(&external);
    EXPECT_EQ(list.Count, 3);
    EXPECT_EQ(list.CurID, 3);
    EXPECT_EQ(list.CurData, &external);
    ASSERT_TRUE(list.Search(2));
    EXPECT_EQ(list.CurData->Name, "b");
}

TEST(ListTest, ManyElementsStayFast) {
    // Searching every id of a large list must not walk the list each time.
    tListBase<tNoData> list;
    const int32_t n = 200000;
    // Ids are added downwards, so the list is unsorted and id 1 stands last. The items have no
    // data, and the cast picks the overload that takes a pointer.
    for (int32_t id = n; id >= 1; --id) list.Add(id, static_cast<tNoData *>(nullptr));
    // Walking from the start for each id would take about 20 billion steps in all. Search must
    // return true although the data pointer is null.
    for (int32_t id = 1; id <= n; ++id) ASSERT_TRUE(list.Search(id));
    list.Sort();
    EXPECT_EQ(list.CurID, 1);
    // Empties the list from the front, so removing the first item must not cost more the longer
    // the list is.
    while (list.Count > 0) {
        list.First();
        list.DeleteCurrent();
    }
    EXPECT_FALSE(list.First());
}

}  // namespace
}  // namespace korvalin
