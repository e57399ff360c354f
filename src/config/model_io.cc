#include "config/model_io.h"

#include "foundation/atomic_file.h"
#include "foundation/platform.h"

namespace korvalin {

int ReadModelFile(const std::string &path, std::vector<std::string> &lines) {
    lines.clear();
    tFile f;
    int rc = f.Open(path, ReadMode());
    if (rc != 0) return rc;
    std::string data;
    char buffer[65536];
    for (;;) {
        size_t done = 0;
        rc = f.Read(buffer, sizeof buffer, done);
        if (rc != 0) return rc;
        if (done == 0) break;
        data.append(buffer, done);
    }
    f.Close();
    // A ^Z ends the text (DOS editors append one).
    if (auto z = data.find('\x1a'); z != std::string::npos) data.resize(z);
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::size_t stop = end;
        if (stop > start && data[stop - 1] == '\r') --stop;
        lines.emplace_back(data, start, stop - start);
        start = end + 1;
    }
    return 0;
}

bool ModelFileExists(const std::string &path) {
    tFileInfo info;
    return Platform().Stat(path, info) == 0 && info.Kind == tFileKind::File;
}

int WriteModelFile(const std::string &path, const std::string &content) {
    return WriteFileAtomically(path, content);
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
