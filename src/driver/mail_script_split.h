#pragma once
// Turning a script's body into the messages that are written: the tail (tear line and origin
// line, repeated at the end of every part), the kludge lines, and the split of a text larger than
// the recipient's maximum message size into numbered parts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

class tKvl_Lang;

// The generated origin: " * Origin: " + text + " (" + address + ")".
std::string MakeOriginLine(const std::string &originText, const std::string &senderAddr);

inline bool IsTearLine(const std::string &line) { return line.compare(0, 3, "---") == 0; }
bool IsOriginLine(const std::string &line);

struct tTailResult {
    std::vector<std::string> Tail;
    // Bytes the tail adds to every part: 3 for a tear line added, the length of a generated
    // origin, and length + 2 for each line moved from the body.
    int32_t FixedBytes = 0;
};

// Moves the closing tear and origin lines from the end of the body into the tail, adding a tear
// line "---" and (only in a normal echomail area) the generated origin where they are missing.
tTailResult BuildTail(std::vector<std::string> &body, bool echoArea, const std::string &generatedOrigin);

struct tSplitInput {
    const std::vector<std::string> *Body = nullptr;
    int32_t FixedBytes = 0;        // tail + kludges + MSGID line, as the posting counts them
    int32_t MaxMsgSize = 0;        // 0 or less: no limit
    std::string Subject;           // plain
};

struct tSplitPlan {
    // Indexes into the body: part k holds lines [Starts[k], Starts[k + 1]) (the last to the end).
    std::vector<std::size_t> Starts;
    int32_t Parts = 1;
    // The subject prefix of a split message ("subject [" cut to fit); unused for one part.
    std::string SubjectPrefix;
    int32_t BodyCapacity = 0;

    std::string SubjectOf(int32_t part, const std::string &subject) const;
};

tSplitPlan PlanSplit(const tSplitInput &input, const tKvl_Lang &lang);

}  // namespace korvalin
