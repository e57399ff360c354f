// The message-base factory: letters, missing drivers, open and create, close and dispose.

#include "msgbase/msg_base_factory.h"

#include <gtest/gtest.h>

#include <ostream>
#include <typeinfo>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

struct tIdCase {
    std::string Id;
    tMsgBaseDriverState State;
    bool TouchesDisk = false;  // some drivers look their files up by name at once
};

// Names the case in test listings.
void PrintTo(const tIdCase &c, std::ostream *os) { *os << '"' << c.Id << '"'; }

class MsgBaseIds : public ::testing::TestWithParam<tIdCase> {};

TEST_P(MsgBaseIds, TheFirstLetterSelectsTheDriver) {
    const tIdCase &c = GetParam();
    // Has to exist before the first factory call, or calls made earlier would be missing from its
    // counts.
    tFakePlatform fake;  // counts what touches the disk
    EXPECT_EQ(MsgBaseDriverState(c.Id), c.State) << c.Id;
    tMsgBasePtr base;
    // Success and a non-null pointer must go together: a letter without a driver gives false and
    // leaves the pointer empty.
    EXPECT_EQ(MsgBaseNew(base, c.Id), c.State == tMsgBaseDriverState::Ready) << c.Id;
    EXPECT_EQ(base != nullptr, c.State == tMsgBaseDriverState::Ready) << c.Id;
    if (!c.TouchesDisk) {
        EXPECT_EQ(fake.Calls(tFakeOp::Stat) + fake.Calls(tFakeOp::ListDir) + fake.Calls(tFakeOp::Open), 0) << c.Id;
    }
}

// The fourth-last and earlier ids differ only in letter, case and path. In "/var/spool/fido" the
// slash stands where the letter belongs, and the empty id has no first character to look at, so
// neither may select a driver.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgBaseIds,
    ::testing::Values(tIdCase{"F/var/spool/fido/netmail", tMsgBaseDriverState::Ready},
                      tIdCase{"f/var/spool/fido/netmail", tMsgBaseDriverState::Ready},
                      tIdCase{"H12/var/spool/hudson", tMsgBaseDriverState::Ready, true},
                      tIdCase{"E7/var/spool/ezy", tMsgBaseDriverState::Ready, true},
                      tIdCase{"S/var/spool/fido/echo", tMsgBaseDriverState::Ready},
                      tIdCase{"J/var/spool/fido/jam/echo", tMsgBaseDriverState::Ready, true},
                      // Letters no driver answers to: reported, never a crash.
                      tIdCase{"X/var/spool/fido", tMsgBaseDriverState::NoBase},
                      tIdCase{"/var/spool/fido", tMsgBaseDriverState::NoBase},
                      tIdCase{"", tMsgBaseDriverState::NoBase}));

// Squish and JAM drivers join the factory as they are finished: whichever state, both cases of
// the letter give the same.
TEST(MsgBaseFactory, LetterCaseDoesNotMatter) {
    for (const std::string id : {"S/var/spool/fido/echo.sqd", "J/var/spool/fido/jam/echo", "F/var/spool/fido"}) {
        std::string lower = id;
        // In ASCII a small letter lies 32 above its capital, 'S' 83 and 's' 115. This holds
        // because each id in the list starts with a capital.
        lower[0] = static_cast<char>(lower[0] + 32);
        EXPECT_NE(MsgBaseDriverState(id), tMsgBaseDriverState::NoBase) << id;
        EXPECT_EQ(MsgBaseDriverState(lower), MsgBaseDriverState(id)) << id;
        tMsgBasePtr upperBase, lowerBase;
        EXPECT_EQ(MsgBaseNew(upperBase, id), MsgBaseNew(lowerBase, lower)) << id;
        if (upperBase && lowerBase) {
            // typeid on the dereferenced pointers compares the classes of the objects themselves,
            // not the pointer type they share. It needs both pointers set, hence the condition
            // above.
            EXPECT_EQ(typeid(*upperBase), typeid(*lowerBase)) << id;
        }
    }
}

class MsgBaseFactoryTest : public ::testing::Test {
protected:
    tTempDir Dir;
};

TEST_F(MsgBaseFactoryTest, OpenFailsOnAMissingBaseAndOpenOrCreateMakesIt) {
    // Neither "a" nor "a/b" exists yet, so creating the base has to make the directories above it
    // too.
    const std::string id = "F" + Dir.Path("a/b/netmail");
    tMsgBasePtr base;
    EXPECT_FALSE(MsgBaseOpen(base, id));
    // A failed open must leave the pointer empty, so that a caller can go by the pointer alone.
    EXPECT_EQ(base, nullptr);
    EXPECT_TRUE(MsgBaseOpenOrCreate(base, id, 100, 30));
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(Dir.Exists("a/b/netmail"));
    EXPECT_TRUE(MsgBaseClose(base));
    // Closing also resets the pointer, which lets the same variable be used for the next open.
    EXPECT_EQ(base, nullptr);
    EXPECT_TRUE(MsgBaseOpen(base, id));
    EXPECT_TRUE(MsgBaseClose(base));
}

TEST_F(MsgBaseFactoryTest, OpenOrCreateKeepsTheMessagesOfAnExistingBase) {
    // The message is there before the factory is called. A count of 1 afterwards shows that the
    // existing base was opened and not made anew.
    Dir.Write("netmail/1.msg", std::string(191, '\0'));
    tMsgBasePtr base;
    ASSERT_TRUE(MsgBaseOpenOrCreate(base, "F" + Dir.Path("netmail"), 0, 0));
    EXPECT_EQ(base->GetMsgCount(), 1);
    EXPECT_TRUE(Dir.Exists("netmail/1.msg"));
    EXPECT_TRUE(MsgBaseDispose(base));
    EXPECT_EQ(base, nullptr);
}

TEST_F(MsgBaseFactoryTest, OpenOrCreateOnAPlaceThatCannotBeADirectoryFails) {
    // "file" is a regular file, so no directory can be made beneath it.
    Dir.Write("file", "x");
    tMsgBasePtr base;
    EXPECT_FALSE(MsgBaseOpenOrCreate(base, "F" + Dir.Path("file/netmail"), 0, 0));
    EXPECT_EQ(base, nullptr);
}

TEST(MsgBaseFactory, EmptyPointers) {
    tMsgBasePtr base;
    // On an empty pointer MsgBaseClose reports failure because it had nothing to close, while
    // MsgBaseDispose counts it as done. The two opens fail for different reasons: "H" has a driver
    // but no base at that place, and "Q" has no driver.
    EXPECT_FALSE(MsgBaseClose(base));
    EXPECT_TRUE(MsgBaseDispose(base));
    EXPECT_FALSE(MsgBaseOpen(base, "H1/none/echo"));
    EXPECT_FALSE(MsgBaseOpenOrCreate(base, "Q/none", 0, 0));
    EXPECT_EQ(base, nullptr);
}

}  // namespace
}  // namespace korvalin
