#pragma once
// Everything the program does with a message base, done on a base made of a fuzz input: opened
// through the factory, every message walked (header fields, attributes, the text line by line,
// the files named in the subject), the first messages marked received as the fix processor marks
// requests, one deleted, a new message appended as the posting writes one, and everything read
// once more. The loops are the program's own (no limit of ours): a base that makes a driver walk
// in circles shows up as a timeout.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/fido_address.h"

namespace korvalin::fuzz {

// The files of one base, in the order the input's parts fill them.
struct tBaseLayout {
    std::string Id;                   // message-base id, "@ROOT@" standing for the scratch tree
    std::vector<std::string> Files;   // relative to the scratch tree
    TMailType Kind = mtEcho;
};

// Puts the input's parts into the layout's files and walks the base.
void WalkBaseOfInput(const tBaseLayout &layout, const uint8_t *data, std::size_t size);

}  // namespace korvalin::fuzz
