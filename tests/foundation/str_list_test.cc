/*
 * Exercises three list containers. tStrList files data pointers under upper-cased keys and has a
 * cursor: Add, First, Next and Search move it, and CurKey and CurData show where it stands.
 * tIDList and tStringList are walked with First and NextAfter until a default value comes back, 0
 * for ids and a single NUL character for strings. That value marks the end, so a stored element
 * equal to it would stop a walk early.
 */
#include "foundation/str_list.h"
#include "foundation/id_list.h"
#include "foundation/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

TEST(StrListTest, KeysAreUpperCasedAndFoundIgnoringAsciiCase) {
    tStrList<int> list;
    int a = 1;
    list.Add("Fido.Net", &a);
    EXPECT_EQ(list.CurKey, "FIDO.NET");
    list.First();
    list.Next();
    // Stepping past the only element clears the cursor instead of leaving it on the last key.
    EXPECT_EQ(list.CurKey, "");
    ASSERT_TRUE(list.Search("fido.net"));
    EXPECT_EQ(list.CurData, &a);
    EXPECT_EQ(list.CurKey, "FIDO.NET");
    // Only ASCII letters fold: a code-page-437 umlaut stays what it is.
    list.Add("\x84", &a);
    // A failed search clears the cursor too, so data from an earlier hit can't be mistaken for a
    // result.
    EXPECT_FALSE(list.Search("\x8e"));
    EXPECT_EQ(list.CurKey, "");
    EXPECT_EQ(list.CurData, nullptr);
}

TEST(StrListTest, SortByBytesOfUpperCasedKeysPrefixFirstAndStable) {
    tStrList<std::string> list;
    // The data keeps the original spelling while the keys are upper-cased. "ab" and "AB" thus
    // share the key AB, and their order in the result shows that sorting keeps equal keys in the
    // order they were added.
    for (const char *key : {"abc", "B", "ab", "a", "AB"}) list.AddCopy(key, std::string(key));
    EXPECT_FALSE(list.IsSorted());
    list.Sort();
    std::vector<std::string> order;
    for (bool ok = list.First(); ok; ok = list.Next()) order.push_back(*list.CurData);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "ab", "AB", "abc", "B"}));
}

TEST(StrListTest, AscendingAddsStaySorted) {
    tStrList<int> list;
    // Null data is accepted here, since only the keys decide the order.
    list.Add("a", nullptr);
    list.Add("B", nullptr);
    list.Add("c", nullptr);
    EXPECT_TRUE(list.IsSorted());
    list.Add("C", nullptr);   // equal, not greater
    EXPECT_FALSE(list.IsSorted());
}

TEST(StrListTest, KeysAreCutAt255) {
    tStrList<int> list;
    list.Add(std::string(300, 'x'), nullptr);
    EXPECT_EQ(list.CurKey.size(), 255u);
    // The stored key was cut to 255 characters, so it is found under its first 255.
    EXPECT_TRUE(list.Search(std::string(255, 'X')));
}

TEST(IDListTest, IterationAndDefault) {
    tIDList ids;
    EXPECT_EQ(ids.First(), 0);
    for (int32_t id : {4, 7, 4, 9}) ids.Add(id);
    EXPECT_EQ(ids.Count(), 4);
    std::vector<int32_t> seen;
    // The id 4 occurs twice, so NextAfter has to remember where the walk stands. Looking up the
    // first 4 each time would give 7 again and never reach 9.
    for (int32_t id = ids.First(); id != 0; id = ids.NextAfter(id)) seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 7, 4, 9}));
    EXPECT_EQ(ids.NextAfter(5), 0);    // not in the list
    EXPECT_EQ(ids.NextAfter(9), 0);    // the last
}

TEST(IDListTest, CopyKeepsOrderAndIsIndependent) {
    tIDList ids;
    for (int32_t id : {3, 1, 2}) ids.Add(id);
    tIDList copy = ids.Copy();
    // Clearing the source after copying shows that the copy holds its own elements.
    ids.Clear();
    EXPECT_EQ(ids.Count(), 0);
    std::vector<int32_t> seen;
    for (int32_t id = copy.First(); id != 0; id = copy.NextAfter(id)) seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 1, 2}));
}

std::vector<std::string> Texts(tStringList &list) {
    std::vector<std::string> texts;
    // Works with duplicates only because the list tracks its position, and with empty texts
    // because Default is not the empty string.
    for (std::string s = list.First(); s != list.Default; s = list.NextAfter(s)) texts.push_back(s);
    return texts;
}

TEST(StringListTest, KeepsLetterCaseAndVisitsDuplicates) {
    tStringList list;
    list.Add("Echo");
    list.Add("net");
    list.Add("ECHO");
    list.Add("Echo");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Echo", "net", "ECHO", "Echo"}));
    EXPECT_TRUE(list.Contains("eCHo"));
    EXPECT_FALSE(list.Contains("ech"));
}

TEST(StringListTest, EmptyTextIsAnElementDistinctFromDefault) {
    tStringList list;
    EXPECT_EQ(list.First(), std::string(1, '\0'));
    EXPECT_NE(list.First(), "");
    list.Add("");
    list.Add("x");
    EXPECT_EQ(list.First(), "");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"", "x"}));
}

TEST(StringListTest, SortAndTrimTrailing) {
    tStringList list;
    list.Add("b \t");
    list.Add("A\r");
    list.Add("c");
    // Trimming changes the stored texts in place: "b" is found afterwards, and the order stays as
    // added until Sort is called.
    TrimTrailingList(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "A", "c"}));
    EXPECT_TRUE(list.Contains("b"));
    list.Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "b", "c"}));
}

}  // namespace
}  // namespace korvalin
