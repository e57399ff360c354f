/*
 * Loads a script or text whole, splits it into lines and hands them out in order. Open passes
 * through OpenAt to OpenRead, which also takes bytes read elsewhere.
 */
#include "driver/mail_script_text_file.h"

#include "foundation/file_utils.h"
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
        // Stays false when the open itself failed, so ReadFailed means a file that opened but
        // could not be read.
        ReadError = !read.OpenFailed;
        return read.Rc;
    }
    Crc = StrCRC32(read.Bytes);
    Lines = SplitTextLines(read.Bytes);
    return 0;
}

void tScriptTextFile::OpenText(const std::string &text) {
    Name.clear();
    Lines.clear();
    Next = 0;
    Lines = SplitTextLines(text);
}

std::string tScriptTextFile::ReadLine() {
    if (Eof()) return {};
    // The line is moved out of Lines, so it can be read only once.
    return std::move(Lines[Next++]);
}

}  // namespace korvalin
