#include "driver/mail_script_text_file.h"

#include "foundation/platform.h"
#include "foundation/strings.h"

#include <utility>

namespace korvalin {

int tScriptTextFile::Open(const std::string &path) { return OpenAt(kNoFile, path, path); }

int tScriptTextFile::OpenAt(tFileHandle dir, const std::string &name, const std::string &path) {
    // Scripts and texts are complete before they get their names: read whole, and not held open.
    tReadAhead::tRead read;
    read.Rc = Platform().ReadFileAt(dir, name, read.Bytes, read.OpenFailed);
    return OpenRead(std::move(read), path);
}

int tScriptTextFile::OpenRead(tReadAhead::tRead read, const std::string &path) {
    Name = path;
    Lines.clear();
    Next = 0;
    ReadError = false;
    if (read.Rc != 0) {
        ReadError = !read.OpenFailed;
        return read.Rc;
    }
    Crc = StrCRC32(read.Bytes);
    Split(read.Bytes);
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
    // Room for lines of a few dozen bytes each: the list is not grown again and again.
    Lines.reserve(Lines.size() + end / 32 + 4);
    std::size_t i = 0;
    while (i < end) {
        std::size_t stop = i;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n') ++stop;
        // The text after the last line end is a line only when it holds something.
        if (stop == end) {
            Lines.emplace_back(text, i, stop - i);
            break;
        }
        Lines.emplace_back(text, i, stop - i);
        if (text[stop] == '\r' && stop + 1 < end && text[stop + 1] == '\n') ++stop;
        i = stop + 1;
    }
}

std::string tScriptTextFile::ReadLine() {
    if (Eof()) return {};
    return std::move(Lines[Next++]);
}

}  // namespace korvalin
