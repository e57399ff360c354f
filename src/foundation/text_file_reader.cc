/*
 * Splits a byte stream into pieces through one 4096-byte buffer. ReadPiece scans to a stop byte,
 * refilling whenever a piece runs past the buffer, and sets the flags that NextLine and the
 * caller's loops rely on. A buffer that came back less than full is taken as the last one.
 */
#include "foundation/text_file_reader.h"

namespace korvalin {

namespace {

constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;
constexpr unsigned char kEOFChar = 26;

// A zero byte separates pieces like a blank; two such bytes in a row give an empty piece.
bool IsStop(unsigned char c) { return c == 0 || c == kLF || c == kCR || c == kEOFChar || c == ' '; }

}  // namespace

tTextRead::tTextRead(const std::string &fileName) : Buffer(kBufferSize) {
    OpenResult = File.Open(fileName, ReadMode(tShare::DenyWrite));
    if (OpenResult != 0) {
        EndOfFile = true;
        return;
    }
    Start();
}

// A negative limit becomes 0, because -1 in Remaining would lift the limit.
tTextRead::tTextRead(tFile &&file, int64_t limit) : Buffer(kBufferSize), Remaining(limit < 0 ? 0 : limit) {
    File = std::move(file);
    OpenResult = File.IsOpen() ? 0 : kDosInvalidHandle;
    if (OpenResult != 0) {
        EndOfFile = true;
        return;
    }
    Start();
}

void tTextRead::Start() {
    FillBuffer();
    if (BufferLength == 0) {
        EndOfFile = true;
        EndOfLine = true;
        return;
    }
    LineNumber = 1;
}

void tTextRead::FillBuffer() {
    size_t done = 0;
    size_t want = Buffer.size();
    if (Remaining >= 0 && static_cast<uint64_t>(Remaining) < want) want = static_cast<size_t>(Remaining);
    // A failed read counts as no data, so the text ends there.
    if (want > 0 && File.Read(Buffer.data(), want, done) != 0) done = 0;
    if (Remaining >= 0) Remaining -= static_cast<int64_t>(done);
    BufferLength = static_cast<int32_t>(done);
    BufferPos = 0;
}

void tTextRead::ScanPiece() {
    while (BufferPos < BufferLength && !IsStop(Buffer[BufferPos])) {
        if (Piece.size() < kMaxPiece) Piece += static_cast<char>(Buffer[BufferPos]);
        ++BufferPos;
    }
}

void tTextRead::CheckEnd() {
    // Refilling here shows the end before the caller's next test: 4096 bytes ending in a blank set
    // EndOfFile at once.
    if (BufferPos >= BufferLength && BufferLength == kBufferSize) FillBuffer();
    if (BufferPos >= BufferLength) EndOfFile = true;
    else if (EndOfLine && Buffer[BufferPos] == kEOFChar) EndOfFile = true;
}

void tTextRead::ReadPiece() {
    Piece.clear();
    if (EndOfFile) {
        // After a final blank EndOfLine is still false; without this, NextLine would loop forever.
        EndOfLine = true;
        return;
    }
    for (;;) {
        ScanPiece();
        if (BufferPos < BufferLength) break;
        if (BufferLength < kBufferSize) {
            EndOfFile = true;
            EndOfLine = true;
            return;
        }
        FillBuffer();
    }
    unsigned char stop = Buffer[BufferPos++];
    if (stop == kEOFChar) {
        // DOS text ends at ^Z; what may follow it is no text.
        EndOfLine = true;
        EndOfFile = true;
        ++PieceNumber;
        return;
    }
    if (stop == kLF || stop == kCR) {
        EndOfLine = true;
        // With CR as byte 4096, its LF opens the next buffer; unfetched, it would pass for an
        // empty line.
        if (BufferPos >= BufferLength && BufferLength == kBufferSize) FillBuffer();
        // CR LF and LF CR are one line end; CR CR and LF LF are two (an empty line).
        unsigned char partner = stop == kCR ? kLF : kCR;
        if (BufferPos < BufferLength && Buffer[BufferPos] == partner) ++BufferPos;
    }
    CheckEnd();
    ++PieceNumber;
}

void tTextRead::NextLine() {
    while (!EndOfLine) ReadPiece();
    EndOfLine = false;
    Piece.clear();
    PieceNumber = 0;
    ++LineNumber;
}

}  // namespace korvalin
