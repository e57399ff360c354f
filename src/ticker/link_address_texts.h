#pragma once
// The address of each link as text, made once: the journal names a link's address in a record
// for every file queued or forwarded to it, tens of thousands of times in a hub's run.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace korvalin {

class tAKAs;

class tLinkAddressTexts {
public:
    // The address registered under id; empty when there is none. The registry's current address
    // is left as it was.
    const std::string &Of(tAKAs &akas, int32_t id);

private:
    std::unordered_map<int32_t, std::string> Texts;
};

}  // namespace korvalin
