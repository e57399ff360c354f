#pragma once
// MALIST / FALIST: a text file listing the mail or file areas one link may use, group by group
// with their descriptions. A complete list holds every area of the link's groups; a personal list
// (parameters ending in a word that starts with "#") only those of the zone of one of its
// addresses, and that address is named in the first line so that the receiving side can tell
// whose list it is.

#include <string>

namespace korvalin {

class tRunTimeInfo;
class tUser;
struct TFTNAddr;

class tWriteList {
public:
    explicit tWriteList(tRunTimeInfo &owner) : Owner(owner) {}

    // The parameters: target (an address, or a link's name which may hold blanks), the file name,
    // and optionally a last word starting with "#".
    void WriteList(const std::string &paramText, bool isMail);
    // A personal list for a name target is made for the zone of the link's first address.
    void WriteListForTarget(bool complete, const std::string &fileName, const std::string &target, bool isMail);

    tRunTimeInfo &Owner;

private:
    std::string ListText(const tUser &link, bool complete, const TFTNAddr &listAddr, bool isMail) const;
};

// One line of an area list: the tag, blanks up to column 25 (at least one) and the description,
// the whole at most 79 characters; the tag alone when the description is empty or the default.
std::string AreaListLine(const std::string &tag, const std::string &description, const std::string &defaultText);

}  // namespace korvalin
