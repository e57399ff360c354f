/*
 * Separates a script's body into the lines every part repeats and the line ranges the parts hold.
 * BuildTail comes first: it takes the closing lines out of the body and counts their bytes, which
 * belong to the fixed bytes PlanSplit keeps free in each part. PlanSplit then cuts the remaining
 * lines, and its indexes fit only the body as it stood at that call. SubjectOf numbers the
 * subjects from the finished plan.
 */
#include "driver/mail_script_split.h"

#include <algorithm>
#include <limits>

#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Rounds up: 2600 bytes at 1000 give 3 parts, 2000 give 2. max must not be 0.
int64_t PartsFor(int64_t total, int64_t max) { return total / max + (total % max != 0 ? 1 : 0); }

int Digits(int32_t n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

}  // namespace

std::string MakeOriginLine(const std::string &originText, const std::string &senderAddr) {
    return " * Origin: " + originText + " (" + senderAddr + ")";
}

bool IsOriginLine(const std::string &line) {
    // The prefix is 11 characters long and matches in any letter case; a line with nothing after
    // it counts too.
    return line.size() >= 11 && UpperStr(line.substr(0, 11)) == " * ORIGIN: ";
}

tTailResult BuildTail(std::vector<std::string> &body, bool echoArea, const std::string &generatedOrigin) {
    tTailResult r;
    auto addTear = [&] {
        r.Tail.push_back("---");
        r.FixedBytes += 3;
    };
    auto addOrigin = [&] {
        if (!echoArea) return;
        r.Tail.push_back(generatedOrigin);
        r.FixedBytes += static_cast<int32_t>(generatedOrigin.size());
    };
    auto move = [&](std::size_t index) {
        // The size is read before the string is moved away; the 2 extra bytes match what PlanSplit
        // counts for a body line.
        r.FixedBytes += static_cast<int32_t>(body[index].size()) + 2;
        r.Tail.push_back(std::move(body[index]));
        body.erase(body.begin() + static_cast<std::ptrdiff_t>(index));
    };

    if (body.empty()) {
        addTear();
        addOrigin();
    } else if (body.size() == 1) {
        if (IsTearLine(body[0])) {
            move(0);
        } else {
            addTear();
            if (IsOriginLine(body[0])) move(0);
            else addOrigin();
        }
    } else if (IsTearLine(body.back())) {
        move(body.size() - 1);
        addOrigin();
    } else {
        // The tear line goes first so that it stands above the origin in Tail; erasing it leaves
        // the last line at body.back() for the next test.
        if (IsTearLine(body[body.size() - 2])) move(body.size() - 2);
        else addTear();
        if (IsOriginLine(body.back())) move(body.size() - 1);
        else addOrigin();
    }
    return r;
}

std::string tSplitPlan::SubjectOf(int32_t part, const std::string &subject) const {
    if (Parts <= 1) return subject;
    return SubjectPrefix + IntToStr(part) + "/" + IntToStr(Parts) + "]";
}

tSplitPlan PlanSplit(const tSplitInput &input, const tKvl_Lang &lang) {
    tSplitPlan plan;
    const std::vector<std::string> &body = *input.Body;
    int64_t bodyBytes = 0;
    for (const std::string &line : body) bodyBytes += static_cast<int64_t>(line.size()) + 2;

    int64_t capacity = std::numeric_limits<int32_t>::max();
    if (input.MaxMsgSize > 0) {
        // A maximum of 0 or less (a configuration value) means no limit rather than a division
        // by zero.
        const int64_t max = input.MaxMsgSize;
        const int64_t fixed = input.FixedBytes;
        int64_t total = fixed + bodyBytes;
        int64_t parts = PartsFor(total, max);
        if (parts > 1) {
            int32_t p = static_cast<int32_t>(std::min<int64_t>(parts, std::numeric_limits<int32_t>::max()));
            int64_t extra = static_cast<int64_t>(lang.ContinuedFromLastPage(p - 1, p).size() +
                                                 lang.EndOfPart(p - 1, p).size());
            total = (fixed + extra) * parts + (total - fixed);
            // With a limit of 1000, 100 fixed bytes and 60 for the two page texts, 840 bytes are
            // left for body lines. Fixed lines larger than the limit make this negative, and then
            // each line becomes its own part.
            capacity = max - fixed - extra;
        } else {
            capacity = max;
        }
    }
    plan.BodyCapacity = static_cast<int32_t>(std::clamp<int64_t>(capacity, std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max()));

    // Whole lines up to the capacity. A part always takes at least one line, so a line larger than
    // the capacity (or a capacity eaten up by the fixed lines) cannot produce empty parts.
    plan.Starts.push_back(0);
    int64_t size = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        int64_t need = static_cast<int64_t>(body[i].size()) + 2;
        // At a capacity of 100, lines needing 60, 40 and 10 bytes give Starts {0, 2}: the first
        // two fill the part exactly.
        if (size + need > capacity && i > plan.Starts.back()) {
            plan.Starts.push_back(i);
            size = 0;
        }
        size += need;
    }
    // The parts are numbered by the split actually made; the advance estimate only sizes them.
    plan.Parts = static_cast<int32_t>(plan.Starts.size());
    if (plan.Parts > 1) {
        // For 12 parts the subject is cut to 64 characters; " [" and "12/12]" bring it to 72.
        int cut = 72 - 2 * Digits(plan.Parts) - 4;
        std::string prefix = input.Subject.substr(0, static_cast<std::size_t>(std::max(cut, 0)));
        plan.SubjectPrefix = prefix.empty() ? "[" : prefix + " [";
    }
    return plan;
}

}  // namespace korvalin
