/*
 * Tests a registry that numbers address texts from 1 in order of registration. Entries are told
 * apart by their text, while FindAddr compares the parsed address. Adding, looking up, walking and
 * popping all set the shared Current, and a failed lookup or a finished walk leaves it null.
 */
#include "foundation/address_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

TEST(AddressRegistryTest, OneIdPerDistinctText) {
    tAKAs akas;
    akas.Add("9:100/10");
    EXPECT_EQ(akas.Current->ID, 1);
    // Adding a known text selects its existing entry instead of making a new one.
    akas.Add("9:100/10");
    EXPECT_EQ(akas.Current->ID, 1);
    EXPECT_EQ(akas.Count(), 1);
    // The point 0 is spelled out here, so the text differs and gets ID 2 although the address is
    // the same.
    tAKA *second = akas.AddAndGet("9:100/10.0");
    EXPECT_EQ(second->ID, 2);
    // The same 4D address: the most recent registration answers for it.
    ASSERT_TRUE(akas.FindAddr({9, 100, 10, 0}));
    EXPECT_EQ(akas.Current, second);
    ASSERT_TRUE(akas.FindText("9:100/10"));
    EXPECT_EQ(akas.Current->ID, 1);
}

TEST(AddressRegistryTest, NewEntryDefaults) {
    tAKAs akas;
    akas.AddAddr({2, 240, 5, 0});
    tAKA *aka = akas.Current;
    ASSERT_NE(aka, nullptr);
    // AddAddr derives the text from the numbers, and a point of 0 is left out.
    EXPECT_EQ(aka->Text, "2:240/5");
    EXPECT_EQ(aka->Addr.AsString(), "2:240/5");
    EXPECT_EQ(aka->UserNo, 0);
    EXPECT_FALSE(aka->Flag);
    EXPECT_EQ(aka->OwnAkaID, 0);
    EXPECT_EQ(aka->ZoneAkaID, 0);
    EXPECT_EQ(aka->NetmailFlavour, 'f');
    EXPECT_EQ(aka->MailFlavour, 'f');
    EXPECT_EQ(aka->FileFlavour, 'f');
}

TEST(AddressRegistryTest, TextLookupIgnoresAsciiCase) {
    tAKAs akas;
    akas.Add("2:240/5@FidoNet");
    EXPECT_TRUE(akas.FindText("2:240/5@fidonet"));
    EXPECT_EQ(akas.Current->Text, "2:240/5@FidoNet");
    // The part after the @ belongs to the text, so the bare address does not match.
    EXPECT_FALSE(akas.FindText("2:240/5"));
    EXPECT_EQ(akas.Current, nullptr);
    akas.Add("2:240/5@fidoNET");   // the same text: no new id
    EXPECT_EQ(akas.Count(), 1);
}

TEST(AddressRegistryTest, GetByIdBounds) {
    tAKAs akas;
    akas.Add("1:1/1");
    akas.Add("1:1/2");
    // With two entries the valid IDs are 1 and 2; 0, 3 and -1 lie just outside.
    EXPECT_FALSE(akas.GetByID(0));
    EXPECT_EQ(akas.Current, nullptr);
    EXPECT_FALSE(akas.GetByID(3));
    EXPECT_FALSE(akas.GetByID(-1));
    ASSERT_TRUE(akas.GetByID(2));
    EXPECT_EQ(akas.Current->Text, "1:1/2");
}

TEST(AddressRegistryTest, WalkIsAscendingWhateverTheRegistrationOrder) {
    tAKAs akas;
    EXPECT_FALSE(akas.First());
    EXPECT_EQ(akas.Current, nullptr);
    for (const char *text : {"2:240/5", "1:1/1.1", "2:240/5.1", "1:1/1", "2:100/9"}) akas.Add(text);
    std::vector<std::string> seen;
    for (bool ok = akas.First(); ok; ok = akas.Next()) seen.push_back(akas.Current->Text);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:1/1", "1:1/1.1", "2:100/9", "2:240/5", "2:240/5.1"}));
    EXPECT_EQ(akas.Current, nullptr);
    // An entry added after a walk must still take its sorted place, here ahead of zone 1.
    akas.Add("0:0/1");
    ASSERT_TRUE(akas.First());
    EXPECT_EQ(akas.Current->Text, "0:0/1");
}

TEST(AddressRegistryTest, UnparsableTextIsRegisteredAnyway) {
    tAKAs akas;
    akas.Add("junk");
    ASSERT_NE(akas.Current, nullptr);
    EXPECT_EQ(akas.Current->ID, 1);
    EXPECT_TRUE(akas.FindText("JUNK"));
}

TEST(AddressRegistryTest, PushAndPopRestoreInReverseOrder) {
    tAKAs akas;
    akas.Add("1:1/1");
    akas.PushCurrent();
    akas.Add("1:1/2");
    akas.PushCurrent();
    // The failed lookup clears Current, so the next check can pass only if PopCurrent restores it.
    akas.FindText("nothing");
    akas.PopCurrent();
    EXPECT_EQ(akas.Current->Text, "1:1/2");
    akas.PopCurrent();
    EXPECT_EQ(akas.Current->Text, "1:1/1");
    // Two pushes were already popped; a pop from the empty stack yields null.
    akas.PopCurrent();
    EXPECT_EQ(akas.Current, nullptr);
}

}  // namespace
}  // namespace korvalin
