#pragma once
// tTextRead reads a text file of any line length as blank-separated pieces of at most 255
// characters, with end-of-line and end-of-file flags. The FILES.BBS and FILE_ID.DIZ readers
// build their lines from its pieces. Callers test EndOfFile before each line and EndOfLine
// before each piece:
//
//   tTextRead in(name);
//   while (!in.EndOfFile) {
//       while (!in.EndOfLine) { in.ReadPiece(); ... in.Piece ... }
//       in.NextLine();
//   }
//
// Line ends: CR LF, LF, CR and LF CR each end one line, so a file with LF line ends reads like
// one with CR LF (empty lines included). ^Z ends the text.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

class tTextRead {
public:
    static constexpr int32_t kBufferSize = 4096;
    static constexpr size_t kMaxPiece = 255;

    // Opens the file read-only, others may only read. A failed open leaves its code in
    // OpenResult and sets EndOfFile; an empty file sets EndOfFile and EndOfLine.
    explicit tTextRead(const std::string &fileName);
    // Reads a file the caller opened, never more than its first `limit` bytes: what lies beyond
    // them counts as not there.
    tTextRead(tFile &&file, int64_t limit);
    tTextRead(const tTextRead &) = delete;
    tTextRead &operator=(const tTextRead &) = delete;

    void FillBuffer();
    // The next piece: the bytes up to the next blank, #0, CR, LF or ^Z (bytes beyond the 255th are
    // skipped). A line end sets EndOfLine; no data left sets EndOfFile.
    void ReadPiece();
    // Skips the rest of the line and starts the next one.
    void NextLine();

    std::string Piece;
    int32_t PieceNumber = 0;   // pieces read in the current line
    int32_t LineNumber = 0;    // 1 for the first line
    bool EndOfLine = false;
    bool EndOfFile = false;
    int32_t OpenResult = 0;

private:
    // Fills the first buffer of an open file.
    void Start();
    void ScanPiece();
    // After a line end: nothing left, or only a ^Z, means the end of the file.
    void CheckEnd();

    tFile File;
    std::vector<unsigned char> Buffer;
    int32_t BufferLength = 0;
    int32_t BufferPos = 0;      // 0-based index of the next byte
    int64_t Remaining = -1;     // bytes the reader may still read; -1 without a limit
};

}  // namespace korvalin
