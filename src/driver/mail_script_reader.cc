#include "driver/mail_script_reader.h"

#include <utility>

#include "config/mail_script_literal.h"
#include "driver/mail_script_texts.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/language.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr std::string_view kIncludeWord = "@INCLUDE(";

bool PlatformGetEnv(const std::string &name, std::string &value) {
    return Platform().GetEnv(name, value);
}

// Replaces every plain occurrence of key (ASCII case ignored) by value; the inserted text is not
// looked at again by this replacement.
void ReplacePlaceholder(std::string &line, std::string_view key, const std::string &value) {
    std::size_t pos = 0;
    for (;;) {
        pos = tMarkedScan(line).FindPlainWord(key, pos);
        if (pos == std::string::npos) return;
        line.replace(pos, key.size(), value);
        pos += value.size();
    }
}

// The first word of a name; a name that carries literal text gives a literal first word.
std::string FirstNameWord(const std::string &name) {
    if (!HasLiteral(name)) return FirstWord(name);
    return MarkLiteral(FirstWord(UnmarkLiteral(name)));
}

}  // namespace

std::string ExpandPlaceholders(std::string line, const tMailScriptHeader &header,
                               const tScriptValues &values,
                               const std::function<bool(const std::string &, std::string &)> &getEnv) {
    // Most lines hold no placeholder: they go on as they are, without a copy.
    if (tMarkedScan(line).FindPlain('%', 0) == std::string::npos) return line;
    std::string s = std::move(line);
    ReplacePlaceholder(s, "%SYSOPNAME%", values.SysopName);
    ReplacePlaceholder(s, "%SYSOP%", values.SysopName);
    ReplacePlaceholder(s, "%VORNAME%", FirstNameWord(header.ToName));
    ReplacePlaceholder(s, "%TONAME%", header.ToName);
    ReplacePlaceholder(s, "%TOAKA%", AddrToStr(header.ToAddr));
    ReplacePlaceholder(s, "%FROMAKA%", AddrToStr(header.FromAddr));
    ReplacePlaceholder(s, "%FROMNAME%", header.FromName);
    ReplacePlaceholder(s, "%VER%", values.Version);
    if (values.Password) ReplacePlaceholder(s, "%PASSWORD%", *values.Password);

    // Every other pair of plain '%' names an environment variable.
    std::size_t pos = 0;
    for (;;) {
        tMarkedScan scan(s);
        std::size_t open = scan.FindPlain('%', pos);
        if (open == std::string::npos) break;
        std::size_t close = scan.FindPlain('%', open + 1);
        if (close == std::string::npos) break;
        std::string name = s.substr(open + 1, close - open - 1);
        std::string replacement = name;
        // A name that holds outside text is never looked up: the remote side must not be able
        // to pick a variable by placing its text between two percent signs of an operator text.
        if (!scan.SpanHasLiteral(open + 1, close)) {
            std::string value;
            if (getEnv && getEnv(name, value) && !value.empty()) replacement = value;
        }
        s.replace(open, close - open + 1, replacement);
        pos = open + replacement.size();
    }
    return s;
}

bool ApplyDirective(const std::string &line, tMailScriptHeader &header, std::string &keyword) {
    std::string t = TrimStr(line);
    std::string word = FirstWord(t);
    keyword = UpperStr(word.size() > 1 ? word.substr(1) : std::string());
    std::string value = TrimStr(RestAfterFirstWord(t));
    if (keyword == "AREA") {
        header.AreaTag = FirstWord(UnmarkLiteral(value));
    } else if (keyword == "TONAME") {
        header.ToName = value;
    } else if (keyword == "FROMNAME") {
        header.FromName = value;
    } else if (keyword == "TOAKA") {
        StrToAddr(FirstWord(UnmarkLiteral(value)), header.ToAddr, header.ToAddr);
    } else if (keyword == "FROMAKA") {
        StrToAddr(FirstWord(UnmarkLiteral(value)), header.FromAddr, header.FromAddr);
    } else if (keyword == "SUBJECT") {
        header.Subject = value;
    } else if (keyword == "ORIGIN") {
        header.Origin = value;
    } else if (keyword == "REPLY") {
        header.ReplyId = value;
    } else if (keyword == "FOOTER") {
        // From the ninth character on: after "$FOOTER" and one blank, further blanks are text.
        header.Footers.push_back(t.size() > 8 ? t.substr(8) : std::string());
    } else {
        return false;
    }
    return true;
}

tMailScriptReader::tMailScriptReader(tMailScriptHeader &header, const tScriptValues &values,
                                     tScriptReaderSetup setup)
    : Header(header), Vals(values), Setup(std::move(setup)) {
    if (!Setup.GetEnv) Setup.GetEnv = PlatformGetEnv;
}

int tMailScriptReader::Open(const std::string &path) { return OpenAt(kNoFile, path, path); }

int tMailScriptReader::OpenAt(tFileHandle dir, const std::string &name, const std::string &path) {
    StartScript(path);
    return Script.OpenAt(dir, name, path);
}

int tMailScriptReader::OpenRead(tReadAhead::tRead read, const std::string &path) {
    StartScript(path);
    return Script.OpenRead(std::move(read), path);
}

void tMailScriptReader::StartScript(const std::string &path) {
    Includes.clear();
    IncludeChains.clear();
    IncludesRead = 0;
    // The script's own file is looked at only when it includes something: most scripts do not.
    ScriptChain = {tChainLink{path}};
    ScriptLinkPending = true;
    LineChain = ScriptChain;
}

void tMailScriptReader::OpenText(const std::string &text) {
    Includes.clear();
    IncludeChains.clear();
    IncludesRead = 0;
    ScriptChain = {tChainLink{}};
    ScriptLinkPending = false;
    LineChain = ScriptChain;
    Script.OpenText(text);
}

std::string tMailScriptReader::ReadLine() {
    std::string line;
    if (!Includes.empty()) {
        tScriptTextFile &top = Includes.back();
        LineChain = IncludeChains.back();
        if (top.Eof()) {
            // Its last line was taken already (or it was empty): one empty line, then it closes.
            Includes.pop_back();
            IncludeChains.pop_back();
            return {};
        }
        line = top.ReadLine();
        if (top.Eof()) {
            Includes.pop_back();
            IncludeChains.pop_back();
        }
    } else {
        LineChain = ScriptChain;
        line = Script.ReadLine();
    }
    if (line.size() > kScriptLineMax) line = TruncateMarked(line, kScriptLineMax);
    return line;
}

bool tMailScriptReader::MoreLines() const { return !Includes.empty() || !Script.Eof(); }

void tMailScriptReader::CloseAll() {
    Includes.clear();
    IncludeChains.clear();
    IncludesRead = 0;
    Script.OpenText({});
}

tMailScriptReader::tChainLink tMailScriptReader::LinkOf(const std::string &path) {
    tChainLink link;
    link.Name = path;
    tFileInfo info;
    if (!path.empty() && Platform().Stat(path, info) == 0) {
        link.Device = info.Device;
        link.Inode = info.Inode;
        link.Known = true;
    }
    return link;
}

bool tMailScriptReader::InChain(const tChain &chain, const tChainLink &link) {
    for (const tChainLink &l : chain) {
        // The same file under another name (a link, another letter case) is the same file.
        if (l.Known && link.Known ? l.Device == link.Device && l.Inode == link.Inode : l.Name == link.Name)
            return true;
    }
    return false;
}

std::string tMailScriptReader::ChainText(const tChain &chain, const std::string &next) {
    std::string text;
    for (const tChainLink &l : chain) {
        if (l.Name.empty()) continue;
        text += l.Name + " -> ";
    }
    return text + next;
}

std::string tMailScriptReader::Expand(std::string line) {
    return ExpandInclude(ExpandPlaceholders(std::move(line), Header, Vals, Setup.GetEnv));
}

std::string tMailScriptReader::ReadDirectives() {
    std::string line = Expand(ReadLine());
    while (!line.empty() && line[0] == '$') {
        std::string keyword;
        if (!ApplyDirective(line, Header, keyword) && Setup.Log && Setup.Lang)
            Setup.Log('!', Setup.Lang->UnknownKeyword(keyword));
        line = Expand(ReadLine());
    }
    return line;
}

void tMailScriptReader::ReadBody(const std::string &firstLine, std::vector<std::string> &body) {
    body.push_back(TakeUnmarked(Expand(firstLine)));
    while (MoreLines()) body.push_back(TakeUnmarked(Expand(ReadLine())));
    CloseAll();
}

std::string tMailScriptReader::ResolveInclude(const std::string &name, bool &found) const {
    std::string path = IsAbsolutePath(name) ? name : JoinPath(Setup.BaseDir, name);
    std::string hit;
    found = FindFileNoCase(path, hit);
    if (found) return hit;
    if (!IsAbsolutePath(name) && !HasDrive(name) && !Setup.TextDir.empty()) {
        path = JoinPath(Setup.TextDir, name);
        found = FindFileNoCase(path, hit);
        if (found) return hit;
    }
    return path;
}

std::string tMailScriptReader::ExpandInclude(std::string line) {
    tMarkedScan scan(line);
    std::size_t at = scan.FindPlainWord(kIncludeWord, 0);
    if (at == std::string::npos) return line;
    std::size_t nameStart = at + kIncludeWord.size();
    std::size_t close = scan.FindPlain(')', nameStart);
    if (close == std::string::npos) return line;  // no closing parenthesis: plain text
    // A file name made of outside text is never opened.
    if (scan.SpanHasLiteral(nameStart, close)) return line;
    std::string name = line.substr(nameStart, close - nameStart);
    std::string before = line.substr(0, at);
    if (name.empty()) return before;

    bool found = false;
    std::string path = ResolveInclude(name, found);
    if (!found) {
        if (Setup.Log && Setup.Lang) Setup.Log('!', Setup.Lang->FileNotFound(path));
        return before;
    }
    // The chain of includes that led to this line: a file already in it would be read again and
    // again, and a chain longer than the open files allowed is refused the same way. The message
    // is posted without it.
    if (ScriptLinkPending) {
        // No include is open yet, so the line in hand is the script's own.
        ScriptLinkPending = false;
        ScriptChain.front() = LinkOf(ScriptChain.front().Name);
        LineChain = ScriptChain;
    }
    const tChainLink link = LinkOf(path);
    const bool cycle = InChain(LineChain, link);
    if (cycle || LineChain.size() > kMaxOpenIncludes) {
        if (Setup.Log) {
            const std::string chain = ChainText(LineChain, path);
            Setup.Log('!', cycle ? IncludeCycleText(name, chain) : IncludeTooDeepText(name, chain));
        }
        return before;
    }
    // Distinct files that each include the next several times multiply at every level: the count
    // per script bounds that. Only the first refusal is logged, the rest would repeat it.
    if (IncludesRead >= kMaxIncludesPerScript) {
        if (Setup.Log && IncludesRead++ == kMaxIncludesPerScript) Setup.Log('!', TooManyIncludesText(name, kMaxIncludesPerScript));
        return before;
    }
    tScriptTextFile file;
    int rc = file.Open(path);
    if (rc != 0) {
        if (Setup.Log && Setup.Lang)
            Setup.Log('!', file.ReadFailed() ? Setup.Lang->ReadError(path, rc) : Setup.Lang->OpenError(path, rc));
        return before;
    }
    Includes.push_back(std::move(file));
    ++IncludesRead;
    tChain chain = LineChain;
    chain.push_back(link);
    IncludeChains.push_back(std::move(chain));
    if (!before.empty()) return before;
    // Nothing left of the line: the included text's first line takes its place at once.
    std::string first = Includes.back().ReadLine();
    if (first.size() > kScriptLineMax) first = TruncateMarked(first, kScriptLineMax);
    LineChain = IncludeChains.back();
    return Expand(first);
}

}  // namespace korvalin
