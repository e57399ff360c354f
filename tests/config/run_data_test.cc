/*
 * Checks the 26-byte run record at three levels: its byte layout, the defaults taken from the
 * clock, and loading and saving it as korvalin.dat. The codec tests pin the encoding to literal
 * bytes, so the file tests can build their contents with the same encoder through Record().
 * Loading is expected to end in one of two ways, the stored values or fresh defaults, and the
 * console output tells a first start from a file that was refused.
 */
#include "config/run_data.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// The size is passed explicitly because the record contains zero bytes, at which a plain C string
// would end.
std::string Record(uint8_t major, uint8_t minor, uint32_t created, uint32_t serial) {
    tRunData data;
    data.Major = major;
    data.Minor = minor;
    data.Created = created;
    data.Serial = serial;
    const tRunDataBytes bytes = EncodeRunData(data);
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

TEST(RunDataCodec, FieldsAreLittleEndianAtTheirOffsets) {
    const std::string bytes = Record(0, 1, 0x04030201u, 0xA0B0C0D0u);
    // The length 10 is needed, as the literal starts with a zero byte. Created takes offsets 2 to
    // 5 and Serial 6 to 9, low byte first.
    const std::string expected("\x00\x01\x01\x02\x03\x04\xD0\xC0\xB0\xA0", 10);
    EXPECT_EQ(bytes.substr(0, 10), expected);
    EXPECT_EQ(bytes.substr(10), std::string(16, '\0'));

    tRunData back;
    ASSERT_TRUE(DecodeRunData(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), back));
    EXPECT_EQ(back.Created, 0x04030201u);
    EXPECT_EQ(back.Serial, 0xA0B0C0D0u);
    EXPECT_FALSE(DecodeRunData(reinterpret_cast<const uint8_t *>(bytes.data()), 25, back));
}

TEST(RunDataCodec, ResetTakesTheClockAndItsLow24BitsAsTicSerial) {
    tRunData data;
    ResetRunData(data, 0x65ABCDEF);
    EXPECT_EQ(data.Major, 0);
    EXPECT_EQ(data.Minor, 1);
    EXPECT_EQ(data.Created, 0x65ABCDEFu);
    EXPECT_EQ(data.Serial, 0xABCDEFu);
    // The highest serial still taken from the clock: 0x1000000 - 0xFFFA00 leaves 1536 numbers
    // before the 24-bit end. One more and it starts at 0.
    ResetRunData(data, 0x65FFFA00);
    EXPECT_EQ(data.Serial, 0xFFFA00u);
    ResetRunData(data, 0x65FFFA01);  // too close to the 24-bit end for a run's TIC names
    EXPECT_EQ(data.Serial, 0u);
    ResetRunData(data, 0x1'0000'0005LL);  // after 2106 the field keeps the low 32 bits
    EXPECT_EQ(data.Created, 5u);
}

class RunDataFile : public ::testing::Test {
protected:
    tFakePlatform Fake;
    tTempDir Dir;
    tKvl_Lang Lang;
    tConsoleCapture Console;
    const std::string Incompatible = "Die Datenbankversion ist inkompatibel. Benutze Defaults.";

    // Starts from 1 and 2, values no test expects, so a load that leaves the record untouched is
    // noticed.
    tRunData Load() {
        tRunData data;
        data.Created = 1;
        data.Serial = 2;
        LoadRunData(data, Dir.Root(), nullptr, Lang);
        return data;
    }
    // Applies only the 24-bit mask, so the fake clock must stay at or below 0xFFFA00 in its low
    // bits.
    void ExpectDefaults(const tRunData &data) {
        EXPECT_EQ(data.Created, static_cast<uint32_t>(Fake.NowUnix));
        EXPECT_EQ(data.Serial, static_cast<uint32_t>(Fake.NowUnix) & 0xFFFFFFu);
    }
};

TEST_F(RunDataFile, MissingFileGivesDefaultsSilently) {
    ExpectDefaults(Load());
    EXPECT_TRUE(Console.Lines().empty());
}

TEST_F(RunDataFile, StoredRecordIsReadAsItStands) {
    Dir.Write("korvalin.dat", Record(0, 1, 1000, 77));
    const tRunData data = Load();
    EXPECT_EQ(data.Created, 1000u);
    EXPECT_EQ(data.Serial, 77u);
    EXPECT_TRUE(Console.Lines().empty());
}

TEST_F(RunDataFile, VersionZeroZeroIsAccepted) {
    Dir.Write("korvalin.dat", Record(0, 0, 1000, 77));
    EXPECT_EQ(Load().Created, 1000u);
    EXPECT_TRUE(Console.Lines().empty());
}

TEST_F(RunDataFile, WrongSizeNewerVersionOrUnreadableGiveMessageAndDefaults) {
    struct tCase {
        const char *What;
        std::string Contents;
        bool FailOpen;
    };
    // Every non-empty case is made from the valid record 1000/77. If a check were missing, 1000
    // would show up as Created in place of the clock.
    const tCase cases[] = {
        {"25 bytes", Record(0, 1, 1000, 77).substr(0, 25), false},
        {"27 bytes", Record(0, 1, 1000, 77) + "x", false},
        {"empty", "", false},
        {"version 0.2", Record(0, 2, 1000, 77), false},
        {"version 1.0", Record(1, 0, 1000, 77), false},
        {"unreadable", Record(0, 1, 1000, 77), true},
    };
    for (const auto &c : cases) {
        Console.Clear();
        Fake.ClearFailures();
        Dir.Write("korvalin.dat", c.Contents);
        // Set after the file is written, so that it is the load that meets the failure.
        if (c.FailOpen) Fake.Fail(tFakeOp::Open, "korvalin.dat", 5);
        ExpectDefaults(Load());
        EXPECT_EQ(Console.Lines(), std::vector<std::string>{Incompatible}) << c.What;
    }
}

TEST_F(RunDataFile, SaveWritesTheRecordAndLoadReadsItBack) {
    tRunData data;
    data.Created = 123456;
    data.Serial = 42;
    ASSERT_TRUE(SaveRunData(data, Dir.Root()));
    // Major and Minor are not set above, yet the file carries version 0.1.
    EXPECT_EQ(Dir.Read("korvalin.dat"), Record(0, 1, 123456, 42));
    const tRunData back = Load();
    EXPECT_EQ(back.Created, 123456u);
    EXPECT_EQ(back.Serial, 42u);
}

TEST_F(RunDataFile, FailedSaveLeavesThePreviousRecord) {
    Dir.Write("korvalin.dat", Record(0, 1, 1000, 77));
    Fake.Fail(tFakeOp::Write, "", 101);
    tRunData data;
    data.Created = 2000;
    EXPECT_FALSE(SaveRunData(data, Dir.Root()));
    // The old record must survive whole, so a save may not truncate or overwrite it before the new
    // bytes are written.
    EXPECT_EQ(Dir.Read("korvalin.dat"), Record(0, 1, 1000, 77));
}

}  // namespace
}  // namespace korvalin
