/*
 * Loads a table of archivers from a text configuration once, at construction, then uses it to
 * recognise archive files and run the matching extract command. Recognition compares bytes read at
 * each archiver's offset with its signature and leaves the table's cursor on the match. The name
 * query and the unpacking take their archiver from that cursor, so nothing may move it between the
 * match and its use. Unpacking changes the process's current directory while the command runs.
 */
#include "foundation/compress.h"

#include <cctype>
#include <vector>

#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr size_t kMaxText = 255;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "offset,hexbytes": the offset is taken when it converts; the bytes only when every pair does.
void ReadIdent(const std::string &value, tArchiver &archiver) {
    // Without a comma, find gives npos and substr takes the whole value, so a bare number sets the
    // offset alone. An offset already stored stays even when the bytes after it are rejected.
    size_t comma = value.find(',');
    std::string offset = value.substr(0, comma);
    int32_t number = 0;
    if (!ParseLong(offset, number)) return;
    archiver.IdentOffset = number;
    if (comma == std::string::npos) return;
    std::string hex = value.substr(comma + 1);
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > kMaxText) return;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return;
        // For "50", high is 5 and low is 0, giving byte 80.
        bytes += static_cast<char>(high * 16 + low);
    }
    archiver.Ident = bytes;
}

// The words of the extract command with %a and %f filled in one pass, so that nothing taken
// from an archive's name is read as a placeholder or splits into further arguments. A word that
// is just %f becomes one argument per member name.
std::vector<std::string> BuildCommand(const std::string &extract, const std::string &archive, const std::string &files) {
    // Splitting comes before filling, so an archive path with a blank stays one argument: "unzip
    // -o %a %f" with "/in/my mail.zip" and "a.pkt b.pkt" gives unzip, -o, /in/my mail.zip, a.pkt,
    // b.pkt. Inside a longer word, %f puts in the whole member list, blanks included.
    std::vector<std::string> members = SplitWords(files);
    std::vector<std::string> argv;
    for (const std::string &word : SplitWords(extract)) {
        if (SameTextA(word, "%f")) {
            argv.insert(argv.end(), members.begin(), members.end());
            continue;
        }
        std::string out;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '%' && i + 1 < word.size()) {
                char p = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i + 1])));
                if (p == 'a' || p == 'f') {
                    out += p == 'a' ? archive : files;
                    ++i;
                    continue;
                }
            }
            out += word[i];
        }
        argv.push_back(out);
    }
    return argv;
}

}  // namespace

// OSKeyword must be set before ReadConfig runs, which picks the extract command by it; when it is
// empty, no command is taken.
tCompress::tCompress(const std::string &cfgFile, const std::string &binFile, const std::string &osKeyword)
    : CfgFile(CutStr(cfgFile, kMaxText)), BinFile(CutStr(binFile, kMaxText)), OSKeyword(CutStr(osKeyword, 3)) {
    if (FileExists(CfgFile)) ReadConfig();
}

void tCompress::ReadConfig() {
    std::vector<std::string> lines;
    ReadTextLines(CfgFile, lines);
    tArchiver *block = nullptr;
    // A block that ends without a signature takes its archiver out of the table.
    auto closeBlock = [&] {
        // Search puts the cursor on the block's entry for DeleteCurrent to remove; block would
        // then dangle, hence the reset after it.
        if (block != nullptr && block->Ident.empty() && Archivers.Search(block->Name)) Archivers.DeleteCurrent();
        block = nullptr;
    };
    for (const std::string &line : lines) {
        std::string keyword = FirstWord(line);
        if (block == nullptr) {
            if (!SameTextA(keyword, "ARCHIVER")) continue;
            std::string name = CutStr(SecondWord(line), kMaxText);
            if (name.empty()) continue;
            // A name seen before continues its old entry: new values overwrite, and those not
            // repeated stay, the signature included.
            block = Archivers.Lookup(name);
            if (block == nullptr) {
                auto fresh = std::make_unique<tArchiver>();
                fresh->Name = name;
                // The pointer is taken before the move; the object itself stays where it is when
                // its ownership passes on.
                block = fresh.get();
                Archivers.Add(name, std::move(fresh));
            }
            continue;
        }
        std::string rest = RestAfterFirstWord(line);
        if (!OSKeyword.empty() && SameTextA(keyword, OSKeyword)) {
            if (!SameTextA(FirstWord(rest), "EXTRACT")) continue;
            std::string command = RestAfterFirstWord(rest);
            size_t semicolon = command.find(';');
            if (semicolon != std::string::npos) command.erase(semicolon);
            block->Extract = CutStr(command, kMaxText);
        } else if (SameTextA(keyword, "IDENT")) {
            ReadIdent(FirstWord(rest), *block);
        } else if (SameTextA(keyword, "EXTENSION")) {
            block->Extension = rest.substr(0, 3);
        } else if (SameTextA(keyword, "END")) {
            closeBlock();
        }
    }
    // Closes a last block that has no END line.
    closeBlock();
}

bool tCompress::Identify(const std::string &fileName) {
    if (Archivers.Count == 0 || !FileExists(fileName)) return false;
    tFile file;
    if (file.Open(fileName, ReadMode(tShare::DenyWrite)) != 0) return false;
    int64_t size = 0;
    if (file.Size(size) != 0) return false;
    std::string bytes;
    for (bool more = Archivers.First(); more; more = Archivers.Next()) {
        const tArchiver &a = *Archivers.CurData;
        // An offset of -22 in a file of 100 bytes reads at 78; in one of 10 bytes it gives -12,
        // and the archiver is skipped.
        int64_t at = a.IdentOffset < 0 ? size + a.IdentOffset : a.IdentOffset;
        if (at < 0 || a.Ident.empty()) continue;
        bytes.assign(a.Ident.size(), '\0');
        size_t got = 0;
        // A read cut short by the end of the file is no match.
        if (file.ReadAt(at, bytes.data(), bytes.size(), got) == 0 && got == bytes.size() && bytes == a.Ident)
            return true;
    }
    return false;
}

std::string tCompress::ArchiverName(const std::string &fileName) {
    return Identify(fileName) ? Archivers.CurData->Name : std::string();
}

std::string tCompress::Extension(const std::string &name) {
    const tArchiver *a = Archivers.Lookup(name);
    return a != nullptr ? a->Extension : std::string();
}

int32_t tCompress::Unpack(const std::string &archive, const std::string &files, const std::string &destDir) {
    if (!Identify(archive)) return -1;
    const tArchiver &archiver = *Archivers.CurData;
    std::string saved;
    // Fetched before anything changes, so a failure here returns with the directory untouched.
    if (Platform().GetCurrentDir(saved) != 0) return -1;
    // The command runs inside destDir: the archive must be named so that it is found from there.
    std::string fullArchive = ExpandPath(archive);
    if (Platform().SetCurrentDir(destDir) != 0) return -1;
    int32_t result = ExecProgramArgs(BuildCommand(archiver.Extract, fullArchive, files));
    Platform().SetCurrentDir(saved);
    return result;
}

}  // namespace korvalin
