#pragma once
// A fresh directory for one test's log file, and the lines the log wrote into it. The file is
// UTF-8: the section bar "│" is U+2502, three bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvalin {

// n section bars, as the log file holds them.
inline std::string Bars(std::size_t n) {
    std::string bars;
    for (std::size_t i = 0; i < n; ++i) bars += "│";
    return bars;
}

// The characters of a UTF-8 line (continuation bytes 10xxxxxx do not count).
inline std::size_t Characters(const std::string &utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

class tLogFileDir {
public:
    explicit tLogFileDir(const std::string &prefix)
        : Dir(std::filesystem::path(::testing::TempDir()) /
              (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          File((Dir / "korvalin.log").string()) {
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    ~tLogFileDir() { std::filesystem::remove_all(Dir); }

    std::string Content() const {
        std::ifstream in(File, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The file's lines (LF-ended) after the empty line every open writes first.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string text = Content();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
        return lines;
    }

    const std::filesystem::path Dir;
    const std::string File;
};

}  // namespace korvalin
