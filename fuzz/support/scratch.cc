/*
 * Keeps the one directory tree that fuzz inputs run in, and fills it from fixtures and input
 * parts. A tScratchRun has to exist before anything is written, since its Clear empties the tree.
 * RunOnSystemWithFile shows the full order: clear, put the fixture, write the input, run the
 * program, leave.
 */
#include "scratch.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/program.h"

namespace korvalin::fuzz {

namespace fs = std::filesystem;

tScratch &tScratch::Get() {
    static tScratch scratch;
    return scratch;
}

// Platform takes its root from Dir, so Dir must stay declared before it in the class. StartDir is
// read here, before the first Clear changes the current directory.
tScratch::tScratch() : Platform(Dir.Root()) { RealPlatform().GetCurrentDir(StartDir); }

void tScratch::Leave() { RealPlatform().SetCurrentDir(StartDir); }

void tScratch::Clear() {
    std::error_code ec;
    // Only the entries go; the root itself stays, because Platform was built on its path.
    for (const auto &entry : fs::directory_iterator(Dir.Root(), ec)) fs::remove_all(entry.path(), ec);
    Platform.Reset();
    RealPlatform().SetCurrentDir(Dir.Root());
}

void tScratch::Write(const std::string &relative, std::string_view bytes) const {
    const fs::path path = Dir.Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string tScratch::Read(const std::string &relative) const { return Dir.Read(relative); }

tFixtureTree::tFixtureTree(const std::string &relative, std::vector<std::string> skipped) {
    const fs::path root = fs::path(KORVALIN_SOURCE_DIR) / relative;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), root).string();
        bool skip = false;
        // A plain text prefix of the relative name: "inbound/" leaves out "inbound/secure/in.tic"
        // and whatever else lies below that directory.
        for (const std::string &prefix : skipped) skip = skip || name.compare(0, prefix.size(), prefix) == 0;
        if (skip) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
}

void tFixtureTree::Put(tScratch &scratch) const {
    for (const auto &[name, bytes] : Files) {
        // Works on a copy, so the stored bytes keep their marker for the next input.
        std::string text = bytes;
        for (std::size_t p = text.find("@ROOT@"); p != std::string::npos; p = text.find("@ROOT@", p))
            text.replace(p, 6, scratch.Root());
        scratch.Write(name, text);
    }
}

// The parts are views into data and hold only as long as it does. With count 3, "a\n--8<--\nb"
// gives "a", then "b" as the rest, then one empty part.
std::vector<std::string_view> SplitParts(const uint8_t *data, std::size_t size, std::size_t count) {
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const std::size_t at = rest.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kPartSeparator.size());
    }
    parts.push_back(rest);
    while (parts.size() < count) parts.emplace_back();
    return parts;
}

int RunProgram(const std::vector<std::string> &words) {
    tProgram program(words);
    return program.Run();
}

int RunOnSystemWithFile(const tFixtureTree &system, const std::string &file, std::string_view input,
                        std::vector<std::string> words) {
    tScratchRun scratch;
    system.Put(*scratch);
    // Written after the fixture, so the input replaces a fixture file of the same name.
    scratch->Write(file, input);
    for (std::string &word : words)
        if (word == "@FILE@") word = scratch->Path(file);
    return RunProgram(words);
}

}  // namespace korvalin::fuzz
