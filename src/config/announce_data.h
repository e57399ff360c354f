#pragma once
// The settings of announcements: sender, recipient, subject and the mail areas to post into. Part
// of [DefaultFileAreaSettings], the two "new area" sections, [Kill], [Ticker] and every file-area
// group.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_section.h"

namespace korvalin {

class tAnnounceData : public tABSConfig {
public:
    // Defaults depend on which sections exist already (see the .cc).
    explicit tAnnounceData(tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override { WriteLines(file, ""); }
    // From, To, Subject (where they differ from [DefaultFileAreaSettings], or always for a default
    // object) and the area tags, each line starting with prefix.
    void WriteLines(tConfigOut &file, std::string_view prefix);
    // Resolves pending names first.
    const std::vector<int32_t> &GetAreaIds();
    void ResolveAreas();
    void Clear();
    // True for the data of [DefaultFileAreaSettings], [NewFileAreaSettings], [NewMailAreaSettings].
    bool IsDefaultObject() const { return DefaultObject; }

    std::vector<std::string> AreaNames;  // mail-area tags not yet resolved
    std::vector<int32_t> AreaIds;
    tRunTimeInfo &Owner;
    std::string Subject;
    std::string From;
    std::string To;

private:
    bool DefaultObject = false;
};

}  // namespace korvalin
