/*
 * Holds the general configuration sections: directories, logging, system data, path mapping and
 * lists of robot names. Building tMainConfig_Directories finds the program directory, makes it the
 * current one and places the default directories below it. ParseLine then replaces defaults line
 * by line, and Write gives the settings back in a form that the next ParseLine understands.
 * Configured directories are only recorded while lines are read, and EnsureDirectories creates
 * them afterwards. The directories of the log files are created at once, because a file whose
 * directory cannot be made is refused.
 */
#include "config/main_config_general.h"

#include "config/config_text.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

}  // namespace

// ---- directory creation ----

int32_t TryCreateDir(std::string &directory, tRunTimeInfo &owner) {
    // Zero means that the directory can be used. A failure is reported here and its code returned
    // as well, so callers need not report it again.
    const int32_t code = EnsureDir(directory);
    if (code != 0) ReportError(owner, Texts(owner).DirNotUsable(directory, code));
    return code;
}

bool EnsureDirOk(std::string &directory, tRunTimeInfo &owner) { return TryCreateDir(directory, owner) == 0; }

// ---- [Directories] ----

tMainConfig_Directories::tMainConfig_Directories(std::string name, tRunTimeInfo &owner)
    : tABSSection(std::move(name), owner) {
    // The directory is the program path up to its last slash: "/opt/kvl/korvalin" gives
    // "/opt/kvl". A path without a slash falls back to the current directory, and "/korvalin"
    // leaves an empty string, which has to become "/".
    std::string dir = Platform().ProgramPath();
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? ExpandPath(".") : dir.substr(0, slash);
    if (dir.empty()) dir = "/";
    // Constructing this section changes the current directory of the whole process, so relative
    // paths used later start from the program directory. A failure is only printed; the defaults
    // below are still built from dir.
    const int code = Platform().SetCurrentDir(dir);
    if (code != 0) {
        ConsoleWriteLine(Texts(Owner).ChDirError(dir, code));
    }
    SetKeywordString(Owner, "Korvalin", dir, Texts(Owner).DescProgramDir(), Table, &Korvalin);
    SetKeywordString(Owner, "Config", JoinPath(dir, "config"), Texts(Owner).DescConfigDir(), Table, &Config);
    SetKeywordString(Owner, "Data", JoinPath(dir, "data"), Texts(Owner).DescDataDir(), Table, &Data);
    SetKeywordString(Owner, "Text", JoinPath(dir, "text"), Texts(Owner).DescTextDir(), Table, &Text);
    SetKeywordString(Owner, "Work", JoinPath(dir, "work"), Texts(Owner).DescWorkDir(), Table, &Work);
    SetKeywordString(Owner, "Outbound", JoinPath(dir, "outbound"), Texts(Owner).DescOutboundDir(), Table,
                     &Outbound);
    SetKeywordInt(Owner, "OutStyle", OutStyle::Binkley, "", Table, &OutStyle);
    // By default the secure inbound directory lies inside the unsecure one.
    SetKeywordString(Owner, "Inbound_Secure", JoinPath(dir, "inbound/secure"),
                     Texts(Owner).DescSecureInboundDir(), Table, &Inbound_Secure);
    SetKeywordString(Owner, "Inbound_UnSecure", JoinPath(dir, "inbound"),
                     Texts(Owner).DescUnsecureInboundDir(), Table, &Inbound_UnSecure);
}

// With the program directory "/opt/kvl", the value "spool" becomes "/opt/kvl/spool" and an
// absolute path stays as it is. An empty value yields a directory named after the keyword in
// capitals, such as "/opt/kvl/OUTBOUND".
std::string tMainConfig_Directories::MakeAbsolute(const std::string &value, const std::string &keyword) const {
    if (value.empty()) return JoinPath(Korvalin, UpperStr(keyword));
    if (IsAbsolutePath(value)) return value;
    return JoinPath(Korvalin, value);
}

void tMainConfig_Directories::StoreDirectory(const char *rowName, const std::string &value,
                                             const std::string &comment) {
    // The null pointer means that no new field is bound: the value goes to the field that the
    // constructor tied to this row.
    SetKeywordString(Owner, rowName, value, comment, Table, nullptr);
}

void tMainConfig_Directories::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword.empty()) {
        AddCommentLine(line);
        return;
    }
    if (keyword == "OUTBOUND") {
        std::string rest;
        const std::string first = UpperStr(TakeFirstWord(value, &rest));
        // The style word is optional. "Outbound FIPS /out" sets the style and leaves "/out" as the
        // value, while "Outbound /out" keeps the value whole and the style unchanged. A directory
        // called just "fips" would be taken for the style.
        if (first == "FIPS" || first == "BINKLEY" || first == "FRONTDOOR") {
            SetKeywordInt(Owner, "OutStyle", Converter(Owner).StrToOutStyle(first), "", Table, nullptr);
            value = rest;
        }
        SplitConfigValue(value, comment, false, true, false);
        StoreDirectory("Outbound", MakeAbsolute(value, keyword), comment);
        return;
    }
    if (keyword == "INBOUND") {
        std::string rest;
        // Joins the two-word form to the one-word form: "Inbound Secure /in" becomes
        // INBOUND_SECURE with the value "/in". When the second word is neither kind, the joined
        // keyword matches nothing below and the original line is kept as unknown.
        keyword += "_" + UpperStr(TakeFirstWord(value, &rest));
        value = rest;
    }
    SplitConfigValue(value, comment, false, true, false);
    if (keyword == "INBOUND_SECURE" || keyword == "INBOUND_UNSECURE") {
        // "INBOUND_" has 8 characters, so what remains is SECURE or UNSECURE. That short word, not
        // the full keyword, also names the directory when the value is empty.
        const std::string kind = keyword.substr(8);
        StoreDirectory(kind == "SECURE" ? "Inbound_Secure" : "Inbound_UnSecure", MakeAbsolute(value, kind), comment);
    } else if (keyword == "CONFIG" || keyword == "DATA" || keyword == "TEXT" || keyword == "WORK") {
        // The keyword is in capitals while the rows are registered as "Config", "Data" and so on,
        // so this relies on the row lookup ignoring case.
        StoreDirectory(keyword.c_str(), MakeAbsolute(value, keyword), comment);
        // Remembers where in the file the Config line stood; SourceLine moves on with the next
        // line.
        if (keyword == "CONFIG" && Owner.Config) ConfigLine = Owner.Config->SourceLine;
    } else if (keyword == "KORVALIN" || keyword == "OUTSTYLE") {
        // The program directory cannot be moved by the file, and the outbound style belongs on the
        // Outbound line: both are kept as comments.
        AddCommentLine(line);
    } else {
        KeepUnknownLine(line);
    }
}

void tMainConfig_Directories::Write(tConfigOut &file) {
    tABSSection::Write(file);
    // Every directory read from the file is written back, so the rewritten file configures the
    // same system.
    for (const char *name : {"Config", "Data", "Text", "Work"}) WriteKeywordString(Owner, name, file, Table);
    const tConfigKeyword *outbound = FindKeywordSlot(Owner, "Outbound", Table);
    const tConfigKeyword *style = FindKeywordSlot(Owner, "OutStyle", Table);
    // Directory and style are two rows but share one line, since ParseLine accepts the style only
    // there. The line is written as soon as either was set.
    if (outbound && (!outbound->IsDefault || (style && !style->IsDefault))) {
        std::string line = "Outbound ";
        // The style word appears only when it was set itself, so "Outbound /out" is written back
        // without one. It has to stand before the directory, where ParseLine looks for it.
        if (style && !style->IsDefault) {
            line += OutStyle == OutStyle::Fips ? "FIPS " : OutStyle == OutStyle::Binkley ? "BINKLEY " : "FRONTDOOR ";
        }
        line += Outbound;
        if (!outbound->Comment.empty()) line += " ;" + outbound->Comment;
        file.WriteLine(line);
    }
    WriteKeywordString(Owner, "Inbound_Secure", file, Table);
    WriteKeywordString(Owner, "Inbound_UnSecure", file, Table);
}

void tMainConfig_Directories::EnsureDirectories() {
    for (std::string *dir : {&Korvalin, &Config, &Data, &Text, &Work, &Outbound, &Inbound_Secure, &Inbound_UnSecure}) {
        // Empty paths, "/" and relative paths are passed over. A failure is reported for its own
        // directory and the loop goes on with the rest. Call this after the section has been read,
        // or defaults that the file replaces would be created too.
        if (dir->size() > 1 && IsAbsolutePath(*dir)) TryCreateDir(*dir, Owner);
    }
}

// ---- [Logging] ----

tMainConfig_Logging::tMainConfig_Logging(std::string name, tRunTimeInfo &owner) : tABSSection(std::move(name), owner) {
    SetKeywordString(Owner, "File", JoinPath(ProgramDirOf(Owner), "korvalin.log"), Texts(Owner).DescLogFile(),
                     Table, &File);
    SetKeywordString(Owner, "ToScreen", "!+-S*", Texts(Owner).DescLogToScreen(), Table, &ToScreen);
    SetKeywordInt(Owner, "Style", LogStyle::Binkley, Texts(Owner).DescLogStyle(), Table, &Style);
}

void tMainConfig_Logging::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    SplitConfigValue(value, comment, false, true, false);
    // The comment is moved to the comment lines before the keyword is looked at, so a line holding
    // nothing but a comment is kept as well. The rows below therefore get empty comments.
    if (!comment.empty()) Comments.push_back(Cut255(comment));
    if (keyword.empty()) return;
    const tConvert &convert = Converter(Owner);
    // Reports the rejected value together with the setting that stays in force. It captures by
    // reference and so sees the value after the comment has been split off.
    auto invalid = [&](const char *key, const std::string &current) {
        Report(Texts(Owner).InvalidEntryUseDefault(key, value, current));
    };
    if (keyword == "STYLE") {
        int32_t style = convert.StrToLogStyle(value);
        // The converter returns 0 for a word it does not know; the current style is then stored
        // again in its place.
        if (style == 0) {
            invalid("Style", convert.LogStyleToStr(Style));
            style = Style;
        }
        SetKeywordInt(Owner, "Style", style, "", Table, nullptr);
    } else if (keyword == "FILE") {
        // The empty test comes first, so EnsureDirOfFile is not asked about a missing name. Either
        // failure leaves the current log file in use.
        if (value.empty() || EnsureDirOfFile(value) != 0) {
            invalid("File", File);
            return;
        }
        SetKeywordString(Owner, "File", value, "", Table, nullptr);
    } else if (keyword == "TOSCREEN") {
        SetKeywordString(Owner, "ToScreen", value, "", Table, nullptr);
    } else {
        ReportUnknownKeyword(keyword);
    }
}

void tMainConfig_Logging::Write(tConfigOut &file) {
    tABSSection::Write(file);
    // The comments of these lines went to the comment lines when they were read.
    if (!Table.Rows[0].IsDefault) file.WriteLine("File " + File);
    if (!Table.Rows[1].IsDefault) file.WriteLine("ToScreen " + ToScreen);
    if (!Table.Rows[2].IsDefault) file.WriteLine("Style " + Converter(Owner).LogStyleToStr(Style));
}

// ---- [Misc] ----

tMainConfig_Misc::tMainConfig_Misc(std::string name, tRunTimeInfo &owner) : tABSSection(std::move(name), owner) {
    Extra = Texts(Owner).DescMiscSection();
    // The field is passed as its own default: whatever it was initialised with becomes the row's
    // default value. The same holds for the next three rows.
    SetKeywordString(Owner, "SysopName", SysopName, Texts(Owner).DescSysopName(), Table, &SysopName);
    SetKeywordString(Owner, "BBSName", BBSName, Texts(Owner).DescBBSName(), Table, &BBSName);
    SetKeywordString(Owner, "City", City, Texts(Owner).DescCity(), Table, &City);
    SetKeywordString(Owner, "Origin", Origin, Texts(Owner).DescOrigin(), Table, &Origin);
    SetKeywordString(Owner, "EchoTossLog", JoinPath(ProgramDirOf(Owner), "echotoss.Log"),
                     Texts(Owner).DescEchoTossLog(), Table, &EchoTossLog);
    SetKeywordInt(Owner, "Packer", 'Z', Texts(Owner).DescPacker(), Table, &Packer);
    SetKeywordInt(Owner, "MaxMsgSize", 16384, Texts(Owner).DescMaxMsgSize(), Table, &MaxMsgSize);
}

void tMainConfig_Misc::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "SYSOPNAME" || keyword == "BBSNAME" || keyword == "CITY" || keyword == "ORIGIN") {
        const char *row = keyword == "SYSOPNAME" ? "SysopName"
                          : keyword == "BBSNAME" ? "BBSName"
                          : keyword == "CITY"    ? "City"
                                                 : "Origin";
        // The value is stored whole and not cut to its first word, so "City New York" keeps both
        // words.
        SetKeywordString(Owner, row, value, comment, Table, nullptr);
    } else if (keyword == "PACKER") {
        SplitConfigValue(value, comment, false, true, false);
        const int32_t letter = Converter(Owner).StrToPacker(value);
        // Zero stands for an unknown packer. The earlier packer stays in force and the line
        // survives as a comment, so a rewrite of the file does not lose it.
        if (letter == 0) {
            Report(Texts(Owner).UnknownPacker(value));
            AddCommentLine(line);
            return;
        }
        SetKeywordInt(Owner, "Packer", letter, comment, Table, nullptr);
    } else if (keyword == "MAXMSGSIZE") {
        ParseKeywordInt(Owner, "MaxMsgSize", MaxMsgSize, value, comment, Table);
    } else if (keyword == "ECHOTOSSLOG") {
        SplitConfigValue(value, comment, false, true, false);
        // The directory of the file is made before the name is stored; if that fails, the earlier
        // path remains and the line becomes a comment.
        const int32_t code = EnsureDirOfFile(value);
        if (code != 0) {
            Report(Texts(Owner).FileNotUsable(value, code));
            AddCommentLine(line);
            return;
        }
        SetKeywordString(Owner, "EchoTossLog", value, comment, Table, nullptr);
    } else {
        KeepUnknownLine(line);
    }
}

void tMainConfig_Misc::Write(tConfigOut &file) {
    tABSSection::Write(file);
    for (const char *name : {"SysopName", "BBSName", "City", "Origin", "EchoTossLog"})
        WriteKeywordString(Owner, name, file, Table);
    // Row 5 is Packer, the sixth row registered in the constructor. The field holds a letter while
    // ParseLine expects the packer's name, so the line is put together by hand with its comment.
    const tConfigKeyword &packer = Table.Rows[5];
    if (!packer.IsDefault) {
        std::string line = "Packer " + Converter(Owner).PackerToStr(Packer);
        if (!packer.Comment.empty()) line += " ;" + packer.Comment;
        file.WriteLine(line);
    }
    WriteKeywordInt(Owner, "MaxMsgSize", file, Table);
}

// ---- [Linux] ----

tMainConfig_Linux::tMainConfig_Linux(std::string name, tRunTimeInfo &owner) : tABSSection(std::move(name), owner) {}

void tMainConfig_Linux::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    const std::vector<std::string> words = BlankWords(value);
    if (keyword != "MAP") {
        KeepUnknownLine(line);
        return;
    }
    if (words.empty()) {
        // A MAP without a prefix would map every path; it stays a comment.
        Report(Texts(Owner).InvalidEntry("MAP", value));
        AddCommentLine(line);
        return;
    }
    // The prefix is kept in capitals because MapPath compares it with a path in capitals. With one
    // word only, the replacement is empty and MapPath just removes the prefix.
    Maps.emplace_back(UpperStr(words[0]), words.size() > 1 ? words[1] : std::string());
    std::string extra;
    // Words from the third on have no place in a mapping and become a comment line.
    for (std::size_t i = 2; i < words.size(); ++i) extra += (extra.empty() ? "" : " ") + words[i];
    if (!extra.empty()) AddCommentLine(extra);
}

void tMainConfig_Linux::Write(tConfigOut &file) {
    tABSSection::Write(file);
    // The order is kept on purpose-built ground: MapPath uses the first prefix that fits, so
    // writing the maps in another order could change the result.
    for (const auto &[prefix, replacement] : Maps) file.WriteLine("MAP " + prefix + " " + replacement);
}

// The first matching prefix wins, so a longer prefix has to stand before a shorter one that it
// begins with. With "C:\" mapped to "/dos/", the path "c:\fido\in" becomes "/dos/fido/in": the
// case of the rest is kept and its backslashes are turned. No slash is added at the joint, and a
// path that no prefix fits comes back unchanged, backslashes included.
std::string tMainConfig_Linux::MapPath(const std::string &path) const {
    const std::string upper = UpperStr(path);
    for (const auto &[prefix, replacement] : Maps) {
        if (upper.compare(0, prefix.size(), prefix) != 0) continue;
        // The prefix length is applied to the original path and not to the copy in capitals, which
        // relies on UpperStr keeping the length.
        std::string rest = path.substr(prefix.size());
        for (char &c : rest)
            if (c == '\\') c = '/';
        return replacement + rest;
    }
    return path;
}

// ---- robot names ----

tMainConfig_FixNames::tMainConfig_FixNames(std::string name, tRunTimeInfo &owner)
    : tABSSection(std::move(name), owner) {}

void tMainConfig_FixNames::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    // A name starting with "[" would be written at the start of a line and read as a section
    // header the next time: such a line stays a comment.
    if (keyword.empty() || keyword[0] == '[') {
        AddCommentLine(line);
        return;
    }
    // The name is the line's keyword and thus a single word. Words that follow it are not part of
    // the name and go to the comment lines. Duplicates are not looked for.
    Names.push_back(keyword);
    if (!value.empty()) AddCommentLine(comment.empty() ? value : value + " " + comment);
}

void tMainConfig_FixNames::Write(tConfigOut &file) {
    tABSSection::Write(file);
    for (const std::string &name : Names) file.WriteLine(name);
}

// Ignores case, so names stored in capitals match whatever spelling is asked for. An empty list
// contains nothing.
bool tMainConfig_FixNames::Contains(const std::string &name) const {
    for (const std::string &n : Names)
        if (SameTextA(n, name)) return true;
    return false;
}

// For names that do not come from a line of this section: they get the capitals here and are cut
// to 255 characters. Write puts them out together with the names that were read.
void tMainConfig_FixNames::AddName(const std::string &name) { Names.push_back(Cut255(UpperStr(name))); }

}  // namespace korvalin
