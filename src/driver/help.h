#pragma once
// The console help: the general usage text and one text per command. The texts are fixed German
// literals in code page 437 and are not part of the program's message object; they go to the console
// line by line through the writer given at construction.

#include <functional>
#include <string>
#include <vector>

namespace korvalin {

enum class tHelpTopic {
    Usage,
    Announce,
    Hatch,
    Tic,
    AreasBbs,
    Bbs,
    BbsImport,
    BbsMove,
    SiftFix,
    FaList,
    MaList,
    Import,
    ImportAreasBbs,
    ImportFsLinks,
    Kill,
    KillFa,
};

class tHelp {
public:
    using tLineWriter = std::function<void(const std::string &)>;

    explicit tHelp(tLineWriter writer);

    // The lines of one text, without printing them.
    static std::vector<std::string> Lines(tHelpTopic topic);

    void Show(tHelpTopic topic) const;

    void Usage() const { Show(tHelpTopic::Usage); }
    void Announce() const { Show(tHelpTopic::Announce); }
    void Hatch() const { Show(tHelpTopic::Hatch); }
    void Tic() const { Show(tHelpTopic::Tic); }
    void AreasBbs() const { Show(tHelpTopic::AreasBbs); }
    void Bbs() const { Show(tHelpTopic::Bbs); }
    void BbsImport() const { Show(tHelpTopic::BbsImport); }
    void BbsMove() const { Show(tHelpTopic::BbsMove); }
    void SiftFix() const { Show(tHelpTopic::SiftFix); }
    void FaList() const { Show(tHelpTopic::FaList); }
    void MaList() const { Show(tHelpTopic::MaList); }
    void Import() const { Show(tHelpTopic::Import); }
    void ImportAreasBbs() const { Show(tHelpTopic::ImportAreasBbs); }
    void ImportFsLinks() const { Show(tHelpTopic::ImportFsLinks); }
    void Kill() const { Show(tHelpTopic::Kill); }
    void KillFa() const { Show(tHelpTopic::KillFa); }

private:
    tLineWriter Writer;
};

}  // namespace korvalin
