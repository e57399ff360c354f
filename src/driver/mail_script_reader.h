#pragma once
// Reading a mail script: its directive lines, its body, the placeholders expanded in every line
// and the texts its @INCLUDE(...) lines pull in.
//
// A script is a text file in the Data directory. The lines at the top that begin with '$' are
// directives ($AREA, $TONAME, $FROMNAME, $TOAKA, $FROMAKA, $SUBJECT, $ORIGIN, $REPLY, $FOOTER);
// the first line that does not begin with '$' starts the body. Every line is expanded when it is
// read: first the fixed placeholders (%SYSOPNAME%, %SYSOP%, %VORNAME%, %TONAME%, %TOAKA%,
// %FROMAKA%, %FROMNAME%, %VER%, %PASSWORD%), then any other pair of '%' names an environment
// variable, then an @INCLUDE(name) reads that file in place of the rest of the line. Text framed
// as literal (mail_script_literal.h) takes part in none of this.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/mail_script_text_file.h"
#include "foundation/fido_address.h"

namespace korvalin {

class tKvl_Lang;

// The header a script's directives set. Names, subject, origin, reply id and footer lines keep
// their literal frames (so that %TONAME% carries a literal name on as literal); take
// UnmarkLiteral of them before they reach a message base.
struct tMailScriptHeader {
    std::string AreaTag;
    std::string ToName;
    std::string FromName;
    TFTNAddr ToAddr{};
    TFTNAddr FromAddr{};
    std::string Subject;
    std::string Origin;
    std::string ReplyId;
    std::vector<std::string> Footers;
};

// What the fixed placeholders stand for besides the header.
struct tScriptValues {
    std::string SysopName;              // %SYSOPNAME%, %SYSOP%
    std::string Version;                // %VER%
    std::optional<std::string> Password;  // %PASSWORD%: only once the recipient's link is known
};

// Where include files are looked for, and how the reader reports.
struct tScriptReaderSetup {
    std::string BaseDir;   // relative include names first (the Data directory while posting)
    std::string TextDir;   // then the Text directory
    const tKvl_Lang *Lang = nullptr;
    std::function<void(char level, const std::string &text)> Log;
    // Environment lookup for %NAME%; defaults to the platform's environment.
    std::function<bool(const std::string &name, std::string &value)> GetEnv;
};

inline constexpr std::size_t kScriptLineMax = 255;
inline constexpr std::size_t kMaxOpenIncludes = 10;
// Include files read for one script at most: ten different files that each include the next
// twice would otherwise be read a thousand times, and more includes per file multiply that.
inline constexpr std::size_t kMaxIncludesPerScript = 100;

// Fixed placeholders, then environment names (one pass each, as the posting does it).
std::string ExpandPlaceholders(std::string line, const tMailScriptHeader &header,
                               const tScriptValues &values,
                               const std::function<bool(const std::string &, std::string &)> &getEnv);

// Applies one directive line ('$' first) to the header. keyword receives the upper-cased keyword;
// false when it is none of the known ones (the caller logs it).
bool ApplyDirective(const std::string &line, tMailScriptHeader &header, std::string &keyword);

class tMailScriptReader {
public:
    tMailScriptReader(tMailScriptHeader &header, const tScriptValues &values, tScriptReaderSetup setup);

    // Opens the script. Result 0 or the DOS code; ReadFailed tells a failed read from a failed open.
    int Open(const std::string &path);
    // The same for the script `name` of a directory held open whose path with the name is `path`.
    int OpenAt(tFileHandle dir, const std::string &name, const std::string &path);
    // The same for a script read already.
    int OpenRead(tReadAhead::tRead read, const std::string &path);
    bool ReadFailed() const { return Script.ReadFailed(); }
    uint32_t ScriptCRC() const { return Script.ContentCRC(); }
    void OpenText(const std::string &text);  // tests

    // The next raw line: from the innermost open include, else from the script (the empty line at
    // the end of the script). An include whose last line has been read is closed.
    std::string ReadLine();
    // An include is open or the script has more lines.
    bool MoreLines() const;
    // Placeholders, then an include line.
    std::string Expand(std::string line);
    // Closes every open file.
    void CloseAll();

    // Reads and applies the directive lines from the top of the script (unknown keywords are
    // logged at level '!') and returns the first body line, expanded once.
    std::string ReadDirectives();
    // Expands the first body line once more (the recipient's link is known by now), then reads
    // and expands every further line. The lines are returned plain, literal frames removed.
    void ReadBody(const std::string &firstLine, std::vector<std::string> &body);

    std::size_t OpenIncludes() const { return Includes.size(); }
    tScriptValues &Values() { return Vals; }

private:
    void StartScript(const std::string &path);
    // One file of an include chain: the script, then each included text, known by its file.
    struct tChainLink {
        std::string Name;
        uint64_t Device = 0;
        uint64_t Inode = 0;
        bool Known = false;  // Device and Inode are there
    };
    using tChain = std::vector<tChainLink>;

    std::string ExpandInclude(std::string line);
    std::string ResolveInclude(const std::string &name, bool &found) const;
    static tChainLink LinkOf(const std::string &path);
    static bool InChain(const tChain &chain, const tChainLink &link);
    static std::string ChainText(const tChain &chain, const std::string &next);

    tMailScriptHeader &Header;
    tScriptValues Vals;
    tScriptReaderSetup Setup;
    tScriptTextFile Script;
    std::vector<tScriptTextFile> Includes;
    // The chain of each open include (from the script on, itself last), and the chain of the file
    // the line in hand came from: an include that closed with its last line still counts for the
    // includes that line names, or a text that includes itself at its end would never end.
    std::vector<tChain> IncludeChains;
    tChain ScriptChain;
    bool ScriptLinkPending = false;  // the script's file is not looked at yet
    tChain LineChain;
    std::size_t IncludesRead = 0;  // for the script open now
};

}  // namespace korvalin
