// The tail of a posted message (tear and origin lines) and the split of a long text into parts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/mail_script_literal.h"
#include "driver/mail_script_split.h"
#include "foundation/kvl_lang.h"

namespace korvalin {
namespace {

// The line BuildTail adds to an echo message that brings no origin of its own; netmail does
// without it.
const std::string kOrigin = " * Origin: Test (2:5020/99)";

struct TailCase {
    const char *Name;
    std::vector<std::string> Body;
    bool Echo;
    // Tear and origin lines found at the end are taken out of the body, so they do not appear
    // twice.
    std::vector<std::string> BodyAfter;
    std::vector<std::string> Tail;
    // A line moved out of the body counts with two bytes for its line end, an added one without:
    // "--- x" gives 7, an added "---" gives 3.
    int32_t Fixed;
};

class TailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(TailTest, MovesOrAddsTearAndOrigin) {
    std::vector<std::string> body = GetParam().Body;
    tTailResult r = BuildTail(body, GetParam().Echo, kOrigin);
    EXPECT_EQ(body, GetParam().BodyAfter);
    EXPECT_EQ(r.Tail, GetParam().Tail);
    EXPECT_EQ(r.FixedBytes, GetParam().Fixed);
}

// Must stay below kOrigin: within one file such constants are set up in the order they are
// written.
const int32_t O = static_cast<int32_t>(kOrigin.size());

// A body that is only a tear line gets no origin, not even for an echo. The origin is recognised
// in any letter case, and a tear line is also found when one text line follows it, as in
// "TearBeforeTextLine".
INSTANTIATE_TEST_SUITE_P(
    Cases, TailTest,
    ::testing::Values(
        TailCase{"EmptyEcho", {}, true, {}, {"---", kOrigin}, 3 + O},
        TailCase{"EmptyNetmail", {}, false, {}, {"---"}, 3},
        TailCase{"OneTearLineOnly", {"--- x"}, true, {}, {"--- x"}, 7},
        TailCase{"OneOriginLine", {" * ORIGIN: mine (1:2/3)"}, true, {}, {"---", " * ORIGIN: mine (1:2/3)"}, 3 + 25},
        TailCase{"OneTextLineEcho", {"a"}, true, {"a"}, {"---", kOrigin}, 3 + O},
        TailCase{"OneTextLineNetmail", {"a"}, false, {"a"}, {"---"}, 3},
        TailCase{"LastLineTear", {"a", "---"}, true, {"a"}, {"---", kOrigin}, 5 + O},
        TailCase{"TearAndOriginKept", {"a", "--- t", " * Origin: o (1:1/1)"}, true, {"a"},
                 {"--- t", " * Origin: o (1:1/1)"}, 7 + 22},
        TailCase{"TearBeforeTextLine", {"---", "a"}, true, {"a"}, {"---", kOrigin}, 5 + O},
        TailCase{"OriginWithoutTear", {"a", " * Origin: o (1:1/1)"}, false, {"a"}, {"---", " * Origin: o (1:1/1)"},
                 3 + 22}),
    [](const ::testing::TestParamInfo<TailCase> &info) { return std::string(info.param.Name); });

// Each line counts two bytes more than its length for the line end, so 98 characters make 100
// bytes.
std::vector<std::string> Lines(int count, std::size_t length) {
    return std::vector<std::string>(static_cast<std::size_t>(count), std::string(length, 'x'));
}

TEST(SplitTest, OnePartWhenTheTextFits) {
    tKvl_Lang lang;
    std::vector<std::string> body = Lines(10, 98);  // 1000 bytes
    // 1000 bytes of body and 200 fixed bytes meet the maximum of 1200 exactly, which still fits. A
    // single part gets no numbers in its subject.
    tSplitPlan plan = PlanSplit({&body, 200, 1200, "Subject"}, lang);
    EXPECT_EQ(plan.Parts, 1);
    EXPECT_EQ(plan.SubjectOf(1, "Subject"), "Subject");
}

TEST(SplitTest, PartsHoldWholeLinesUpToTheCapacity) {
    tKvl_Lang lang;
    std::vector<std::string> body = Lines(100, 98);  // 10,000 bytes
    tSplitPlan plan = PlanSplit({&body, 200, 4000, "Subject"}, lang);
    // Measured from the language texts, so the test holds when their wording changes; each part
    // must have room for both lines besides the fixed 200 bytes.
    int32_t extra = static_cast<int32_t>(lang.ContinuedFromLastPage(2, 3).size() + lang.EndOfPart(2, 3).size());
    EXPECT_EQ(plan.BodyCapacity, 4000 - 200 - extra);
    EXPECT_EQ(plan.Parts, 3);
    // Starts holds the index of the first body line of each part, so the difference of two
    // neighbours is the number of lines, at 100 bytes each.
    for (std::size_t k = 1; k < plan.Starts.size(); ++k)
        EXPECT_LE((plan.Starts[k] - plan.Starts[k - 1]) * 100, static_cast<std::size_t>(plan.BodyCapacity));
    EXPECT_EQ(plan.SubjectOf(2, "Subject"), "Subject [2/3]");
}

TEST(SplitTest, TheSubjectIsCutToLeaveRoomForTheNumbers) {
    tKvl_Lang lang;
    std::vector<std::string> body = Lines(100, 98);
    std::string subject(80, 's');
    tSplitPlan plan = PlanSplit({&body, 200, 4000, subject}, lang);
    // 66 characters and the six of " [3/3]" make 72.
    EXPECT_EQ(plan.SubjectOf(3, subject), std::string(66, 's') + " [3/3]");
    // An empty subject gets the numbers without a leading blank.
    EXPECT_EQ(PlanSplit({&body, 200, 4000, ""}, lang).SubjectOf(1, ""), "[1/3]");
}

TEST(SplitTest, AMaximumOfZeroOrLessMeansNoLimit) {
    tKvl_Lang lang;
    std::vector<std::string> body = Lines(1000, 98);
    // The body has 100,000 bytes, so only a missing limit can leave it in one part.
    EXPECT_EQ(PlanSplit({&body, 200, 0, "s"}, lang).Parts, 1);
    EXPECT_EQ(PlanSplit({&body, 200, -5, "s"}, lang).Parts, 1);
}

TEST(SplitTest, LinesLargerThanThePartNeverMakeEmptyParts) {
    tKvl_Lang lang;
    std::vector<std::string> body = Lines(4, 250);
    // The fixed lines alone are larger than the maximum: one line per part, none empty.
    tSplitPlan plan = PlanSplit({&body, 300, 200, "s"}, lang);
    EXPECT_EQ(plan.Parts, 4);
    EXPECT_EQ(plan.Starts, (std::vector<std::size_t>{0, 1, 2, 3}));
    std::vector<std::string> none;
    // An empty body still makes one part, so the message is not lost.
    EXPECT_EQ(PlanSplit({&none, 300, 200, "s"}, lang).Parts, 1);
}

TEST(LiteralTest, FramesSurviveTruncationAndCarryTheirBytes) {
    // The literal is broken after \x10 because the b would otherwise be read as a further hex
    // digit.
    std::string framed = MarkLiteral(std::string("a\x10" "b%c\r\nd"));
    EXPECT_EQ(UnmarkLiteral(framed), std::string("a\x10" "b%c  d"));
    // Counts the text without its frame: eight bytes inside, with x and y around them.
    EXPECT_EQ(PlainLength("x" + framed + "y"), 10u);
    EXPECT_EQ(UnmarkLiteral(TruncateMarked("x" + framed + "y", 4)), std::string("xa\x10" "b"));
    // A cut inside the frame must leave the rest marked as literal, or it would be open to
    // expansion again.
    EXPECT_TRUE(HasLiteral(TruncateMarked("x" + framed, 2)));
    EXPECT_EQ(MarkLiteral(""), "");
    // The byte 10 in unframed text is no frame and passes unchanged.
    EXPECT_EQ(UnmarkLiteral("plain \x10 text"), "plain \x10 text");
}

}  // namespace
}  // namespace korvalin
