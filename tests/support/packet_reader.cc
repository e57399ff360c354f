/*
 * Decodes packet files for comparison in tests and looks up programs by name. A file is loaded
 * whole, then walked with one position that moves from message to message: fixed header first,
 * then four zero-terminated strings whose ends decide where the next message starts. The directory
 * reader joins the results of the single-file reader in the order the directory yields them, which
 * is unspecified.
 */
#include "support/packet_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace korvalin::peers {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPacketHeaderSize = 58;
constexpr size_t kPackedHeaderSize = 34;  // type, addresses, attribute, cost, 20-byte date

}  // namespace

std::vector<std::string> tPacketMessage::Lines() const {
    std::vector<std::string> lines;
    std::stringstream in(Text);
    std::string line;
    while (std::getline(in, line, '\r')) lines.push_back(line);
    return lines;
}

bool tPacketMessage::HasLine(const std::string &line) const {
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<tPacketMessage> ReadPacket(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    std::vector<tPacketMessage> messages;
    // Two bytes, low one first: 02 00 gives 2. There is no range check, so the caller must know
    // that at + 1 is inside the file.
    auto word = [&](size_t at) { return static_cast<uint16_t>(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); };
    // Moves at past the terminating zero, so consecutive calls yield consecutive strings. Without
    // a terminator the rest of the file is taken and at stops at its size, where a further call
    // gives "".
    auto text = [&](size_t &at) {
        const size_t end = b.find('\0', at);
        std::string s = b.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? b.size() : end + 1;
        return s;
    };
    size_t pos = kPacketHeaderSize;
    // Stops at a type word other than 2 or when fewer than 34 bytes remain, so the fixed fields
    // below stay in range.
    while (pos + kPackedHeaderSize <= b.size() && word(pos) == 2) {
        tPacketMessage m;
        m.OrigNode = word(pos + 2);
        m.DestNode = word(pos + 4);
        m.OrigNet = word(pos + 6);
        m.DestNet = word(pos + 8);
        m.Attr = word(pos + 10);
        // The cost at pos + 12 is skipped; the date fills bytes 14 to 33.
        size_t at = pos + 14;
        // Going through c_str() cuts the 20-byte field at its first zero.
        m.Date = b.substr(at, 20).c_str();
        at += 20;
        m.To = text(at);
        m.From = text(at);
        m.Subject = text(at);
        m.Text = text(at);
        messages.push_back(m);
        pos = at;
    }
    return messages;
}

std::vector<tPacketMessage> ReadPackets(const std::string &dir) {
    std::vector<tPacketMessage> all;
    for (const auto &e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".pkt" && ext != ".out") continue;
        const std::vector<tPacketMessage> some = ReadPacket(e.path().string());
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

std::string FindProgram(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const fs::path candidate = fs::path(dir) / name;
        if (fs::exists(candidate)) return candidate.string();
    }
    return {};
}

}  // namespace korvalin::peers
