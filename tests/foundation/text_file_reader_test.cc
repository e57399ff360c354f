// Pieces and lines of tTextRead, across buffer boundaries and line-end styles.

#include "foundation/text_file_reader.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvalin {
namespace {

using tLines = std::vector<std::vector<std::string>>;

// Every line as its pieces, read the way the FILES.BBS reader does.
tLines ReadAll(const std::string &path) {
    tLines lines;
    tTextRead in(path);
    // Bounds the outer loop, so a reader that never reports the end gives a failed comparison
    // instead of a hanging test.
    int guard = 0;
    while (!in.EndOfFile && ++guard < 100000) {
        std::vector<std::string> pieces;
        // At an empty line EndOfLine is still false, so one empty piece is read and the line shows
        // up as {""}, not as an empty list.
        while (!in.EndOfLine) {
            in.ReadPiece();
            pieces.push_back(in.Piece);
        }
        lines.push_back(pieces);
        // Needed even after the last piece, because only this moves on to a new line and lets the
        // inner loop run again.
        in.NextLine();
    }
    return lines;
}

struct tReaderCase {
    const char *Name;
    std::string Text;
    tLines Lines;
};

TEST(TextReadTest, Table) {
    // A separator ends exactly one piece, so two blanks in a row leave an empty piece between
    // them. A CR or LF that completes a pair is swallowed with its partner in either order.
    const tReaderCase cases[] = {
        {"blanks", "a  b\r\n", {{"a", "", "b"}}},
        {"last line without end", "x y\r\nlast", {{"x", "y"}, {"last"}}},
        {"CR LF keeps empty lines", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
        {"LF reads like CR LF", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"LF CR is one line end", "a\n\rb\n\r", {{"a"}, {"b"}}},
        {"trailing ^Z", "a\r\nb\r\n\x1a", {{"a"}, {"b"}}},
        {"^Z ends the text", "a\x1a" "b\r\n", {{"a"}}},
        {"tab stays in the piece", "a\tb c\n", {{"a\tb", "c"}}},
        {"NUL separates", std::string("a\0b\n", 4), {{"a", "b"}}},
    };
    for (const tReaderCase &c : cases) {
        tTempDir dir;
        EXPECT_EQ(ReadAll(dir.Write("f", c.Text)), c.Lines) << c.Name;
    }
}

TEST(TextReadTest, LongPieceIsCutNotSplit) {
    tTempDir dir;
    std::string text = std::string(300, 'x') + " next\r\n";
    tLines lines = ReadAll(dir.Write("f", text));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    // The remaining 45 characters are thrown away. They must not come back as a piece of their
    // own, or the columns after them would shift.
    EXPECT_EQ(lines[0][0], std::string(255, 'x'));
    EXPECT_EQ(lines[0][1], "next");
}

TEST(TextReadTest, EmptyAndMissingFilesStartAtTheEnd) {
    tTempDir dir;
    tTextRead empty(dir.Write("empty", ""));
    EXPECT_TRUE(empty.EndOfFile);
    EXPECT_TRUE(empty.EndOfLine);
    EXPECT_EQ(empty.OpenResult, 0);
    tTextRead missing(dir.Path("missing"));
    EXPECT_TRUE(missing.EndOfFile);
    // A missing file reports the end of the file but not of the line. A loop that tests only
    // EndOfLine would start reading, so EndOfFile has to be tested first.
    EXPECT_FALSE(missing.EndOfLine);
    EXPECT_EQ(missing.OpenResult, kDosFileNotFound);
}

// Pieces and line ends that straddle the 4096-byte buffer, and a file ending exactly at it.
TEST(TextReadTest, BufferBoundaries) {
    // The first line runs from 4091 to 4097 characters. With shift 1 the CR is the last byte of
    // the 4096-byte buffer and the LF the first of the next, which must still count as one line
    // end.
    for (int shift = -3; shift <= 3; ++shift) {
        std::string line1(4094 + shift, 'a');
        std::string text = line1 + "\r\nbb cc\r\n";
        tTempDir dir;
        tLines lines = ReadAll(dir.Write("f", text));
        ASSERT_EQ(lines.size(), 2u) << shift;
        EXPECT_EQ(lines[0][0], line1.substr(0, 255));
        EXPECT_EQ(lines[1], (std::vector<std::string>{"bb", "cc"})) << shift;
    }
    tTempDir dir;
    // 4094 characters and the line end make exactly 4096 bytes, so the end shows only when the
    // next block turns out empty.
    std::string exact = std::string(4094, 'z') + "\r\n";
    EXPECT_EQ(ReadAll(dir.Write("f", exact)).size(), 1u) << "no phantom line after a full buffer";
}

TEST(TextReadTest, LineAndPieceNumbers) {
    tTempDir dir;
    tTextRead in(dir.Write("f", "a b\nc\n"));
    EXPECT_EQ(in.LineNumber, 1);
    in.ReadPiece();
    EXPECT_EQ(in.PieceNumber, 1);
    // Skips the unread piece "b"; a line may be left before all its pieces are read.
    in.NextLine();
    EXPECT_EQ(in.LineNumber, 2);
    EXPECT_EQ(in.PieceNumber, 0);
    in.ReadPiece();
    EXPECT_EQ(in.Piece, "c");
    EXPECT_TRUE(in.EndOfLine);
    // The end is already known after the last piece, although NextLine has not been called and a
    // line end follows. That is why a final line end adds no empty line.
    EXPECT_TRUE(in.EndOfFile);
}

}  // namespace
}  // namespace korvalin
