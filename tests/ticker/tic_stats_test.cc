/*
 * Checks how TIC results are totalled and listed, and how they leave as a mail script in the data
 * directory. The tests feed results by hand into a tTicStat built on the started system's run-time
 * info. One compares the whole report body, so wording, rounding and order are fixed; the other
 * sends it and reads the script back from disk.
 */
#include <gtest/gtest.h>

#include "config/mail_script_literal.h"
#include "config/mail_script_file.h"
#include "ticker/tic_stats.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

std::vector<std::string> Texts(const std::vector<tTicStatLine> &lines) {
    std::vector<std::string> out;
    for (const tTicStatLine &line : lines) out.push_back(line.Text);
    return out;
}

class TicStatsTest : public ::testing::Test {
protected:
    void SetUp() override { Sys.Start(); }
    tTicSystem Sys;
};

TEST_F(TicStatsTest, CountsAndSizesPerBucket) {
    const tKvl_Lang &lang = *Sys.Rti.Lang;
    tTicStat stats(Sys.Rti);
    stats.AddSuccess(1536);
    stats.AddFailure("b.tic", 300, "TESTFILE", lang.TicDupe());
    stats.AddFailure("z.tic", 100, "AREA1", lang.WrongCRC(0x1234));
    stats.AddFailure("a.tic", 200, "AREA2", lang.TicTargetNotOwnAKA());
    stats.AddFailure("n.tic", 50, "AREA3", lang.TicFileNotFound());
    // Sizes round to the nearest k: 1536 bytes give 2k, the total of 2186 also 2k, the 350 failed
    // bytes 0k. The dupe is not among the 3 failures. Under Sonstiges a.tic precedes z.tic, though
    // it was added later and its area sorts after.
    EXPECT_EQ(Texts(stats.WriteBody()),
              (std::vector<std::string>{"  insgesamt: 5 2k", "erfolgreich: 1 2k", " fehlerhaft: 3 0k",
                                        "    doppelt: 1 0k", "", "Doppelte:", "TESTFILE - b.tic - 0k",
                                        lang.TicDupe(), "", "Nicht gefunden:", "AREA3 - n.tic - 0k",
                                        lang.TicFileNotFound(), "", "Sonstiges:", "AREA2 - a.tic - 0k",
                                        lang.TicTargetNotOwnAKA(), "AREA1 - z.tic - 0k", lang.WrongCRC(0x1234)}));
}

TEST_F(TicStatsTest, TheMailCarriesTicTextsLiterally) {
    tTicStat stats(Sys.Rti);
    // The area reads like an include command and the file name like a macro, so both must reach
    // the script marked as literal text.
    stats.AddFailure("%SYSOPNAME%.tic", 10, "@INCLUDE(users.cfg)", "reason");
    ASSERT_TRUE(SendTicStatistics(stats));
    std::vector<std::string> names = Sys.Files("data");
    ASSERT_EQ(names.size(), 1u);
    std::vector<std::string> lines = SplitTextLines(Sys.Dir.Read("data/" + names[0]));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"$AREA NETMAIL", "$SUBJECT " + Sys.Rti.Lang->TicStatisticsTitle(),
                                        "$FROMNAME " + Sys.Rti.Config->VersionText, "$TONAME Sys Op",
                                        "$FROMAKA 2:240/1", "$TOAKA 2:240/1"}));
    // Without the flag the test would pass when no line matched.
    bool found = false;
    for (const std::string &line : lines) {
        if (UnmarkLiteral(line) == "@INCLUDE(users.cfg) - %SYSOPNAME%.tic - 0k") {
            found = true;
            EXPECT_TRUE(HasLiteral(line));
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace korvalin::tic_test
