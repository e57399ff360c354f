#pragma once
// One mail script or included text, read line by line the way the posting expects: CR LF, LF or a
// lone CR end a line, a trailing line end adds no empty line, and ^Z ends the text. Scripts and
// included texts are small, so the whole file is read at once; the file is not held open.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform.h"
#include "foundation/read_ahead.h"

namespace korvalin {

class tScriptTextFile {
public:
    // Reads the whole file. Result 0, or the DOS code of the failed open or read (ReadFailed
    // tells which).
    int Open(const std::string &path);
    // The same for the file `name` of a directory held open (tPlatform::OpenDir) whose path with
    // the name is `path`.
    int OpenAt(tFileHandle dir, const std::string &name, const std::string &path);
    // The same for a file read already.
    int OpenRead(tReadAhead::tRead read, const std::string &path);
    bool ReadFailed() const { return ReadError; }
    // CRC-32 of the bytes read (tells one script from another of the same name).
    uint32_t ContentCRC() const { return Crc; }
    // Takes the text from memory (tests, and texts built by the program).
    void OpenText(const std::string &text);

    bool Eof() const { return Next >= Lines.size(); }
    // The next line; at the end of the text the empty line (as a text-file read at its end).
    std::string ReadLine();
    const std::string &Path() const { return Name; }

private:
    std::string Name;
    std::vector<std::string> Lines;
    std::size_t Next = 0;
    bool ReadError = false;
    uint32_t Crc = 0;
};

}  // namespace korvalin
