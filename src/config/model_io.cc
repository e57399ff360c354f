#include "config/model_io.h"

#include "config/eof_marks.h"
#include "config/model_env.h"
#include "foundation/atomic_file.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"

namespace korvalin {

int64_t ModelFileSize(const std::string &path) {
    tFileInfo info;
    return Platform().Stat(path, info) == 0 ? info.Size : 0;
}

namespace {

// A file above the bound of whole-file reads is refused as the platform refuses one (5), with an
// error that names it: nothing of it is read, and nothing written from it.
int RefuseTooLarge(const tModelEnv &env, const std::string &path, tBulkText &text) {
    text.clear();
    text.shrink_to_fit();
    env.LogLine('!', env.Lang->FileTooLarge(path, kMaxWholeFileBytes));
    return kDosAccessDenied;
}

}  // namespace

bool IsModelFileSizeReadable(int64_t size) { return size >= 0 && static_cast<uint64_t>(size) <= kMaxWholeFileBytes; }

int ReadModelText(const tModelEnv &env, const std::string &path, tBulkText &text) {
    text.clear();
    tFile f;
    int rc = f.Open(path, ReadMode());
    if (rc != 0) return rc;
    // Straight into the text, then whatever a writer may have appended meanwhile.
    int64_t size = 0;
    if (f.Size(size) != 0 || size < 0) size = 0;
    if (!IsModelFileSizeReadable(size)) return RefuseTooLarge(env, path, text);
    // With room to spare: a reader may write the file back into the same buffer.
    text.reserve(static_cast<std::size_t>(size) + static_cast<std::size_t>(size) / 8 + 65536);
    text.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < text.size()) {
        size_t done = 0;
        rc = f.Read(text.data() + got, text.size() - got, done);
        if (rc != 0) return rc;
        if (done == 0) break;
        got += done;
    }
    text.resize(got);
    char more[65536];
    for (;;) {
        size_t done = 0;
        rc = f.Read(more, sizeof more, done);
        if (rc != 0) return rc;
        if (done == 0) break;
        // A file that a writer keeps appending to is not followed without end.
        if (!IsModelFileSizeReadable(static_cast<int64_t>(text.size() + done))) return RefuseTooLarge(env, path, text);
        text.append(more, done);
    }
    f.Close();
    std::vector<int32_t> strayLines;
    ResolveEofMarks(text, strayLines);
    for (int32_t line : strayLines) env.LogLine('!', env.Lang->StrayEofMark(path, line));
    return 0;
}

void SplitModelLines(std::string_view text, std::vector<std::string_view> &lines) {
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
}

int ReadModelFile(const tModelEnv &env, const std::string &path, std::vector<std::string> &lines) {
    lines.clear();
    tBulkText text;
    const int rc = ReadModelText(env, path, text);
    if (rc != 0) return rc;
    std::vector<std::string_view> views;
    SplitModelLines(text, views);
    lines.assign(views.begin(), views.end());
    return 0;
}

bool ModelFileExists(const std::string &path) {
    tFileInfo info;
    return Platform().Stat(path, info) == 0 && info.Kind == tFileKind::File;
}

int WriteModelFile(const std::string &path, std::string_view content, unsigned newFilePermissions) {
    tAtomicFileWriter out(path);
    out.SetNewFilePermissions(newFilePermissions);
    int rc = out.Open();
    if (rc == 0) rc = out.Write(content.data(), content.size());
    if (rc == 0) rc = out.Commit();
    return rc;
}

int DeleteModelFile(const std::string &path) {
    if (!ModelFileExists(path)) return 0;
    return Platform().Unlink(path);
}

std::string ModelPath(const std::string &dir, const std::string &name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string ModelBaseName(const std::string &path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace korvalin
