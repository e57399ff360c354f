#include "driver/mail_script_text_file.h"

#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

int tScriptTextFile::Open(const std::string &path) {
    Name = path;
    Lines.clear();
    Next = 0;
    ReadError = false;
    tFile file;
    int rc = file.Open(path, ReadMode(tShare::DenyNone));
    if (rc != 0) return rc;
    // Scripts and texts are complete before they get their names: one read of the size the file
    // has. Without a size, read to the end.
    std::string text;
    int64_t size = -1;
    const bool sized = file.Size(size) == 0 && size >= 0;
    std::size_t have = 0;
    text.resize(sized ? static_cast<std::size_t>(size) : 16384);
    while (have < text.size()) {
        size_t done = 0;
        rc = file.Read(text.data() + have, text.size() - have, done);
        if (rc != 0) {
            ReadError = true;
            return rc;
        }
        have += done;
        if (sized || have < text.size()) break;  // a read stops short only at the end
        text.resize(text.size() * 2);
    }
    text.resize(have);
    file.Close();
    Crc = StrCRC32(text);
    Split(text);
    return 0;
}

void tScriptTextFile::OpenText(const std::string &text) {
    Name.clear();
    Lines.clear();
    Next = 0;
    Split(text);
}

void tScriptTextFile::Split(const std::string &text) {
    std::size_t end = text.find('\x1a');
    if (end == std::string::npos) end = text.size();
    std::string line;
    std::size_t i = 0;
    while (i < end) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            Lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
            ++i;
            continue;
        }
        line += c;
        ++i;
    }
    if (!line.empty()) Lines.push_back(std::move(line));
}

std::string tScriptTextFile::ReadLine() {
    if (Eof()) return {};
    return std::move(Lines[Next++]);
}

}  // namespace korvalin
