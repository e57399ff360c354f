#pragma once
// What the TIC end-to-end tests of a failing system share: the tic_basic system with many TICs of
// its sender in the inbound, and the look at what a run after the failing one must have done --
// every file in the area, listed exactly once for every link due it (in the file-only link's flow
// file, in a TIC for the TIC-only link, in FILES.BBS), every TIC in Work, no journal left.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "e2e/e2e_harness.h"
#include "foundation/strings.h"

namespace korvalin::e2e::tic_delivery {

inline std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic"; }

inline std::string FileName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", n);
    return name;
}

// `count` TICs of `bytes`-byte files from 2:240/2 for TESTFILE in the inbound under `base` ("" or
// a directory of the tree ending in "/").
inline void WriteTics(tSystem &system, const std::string &base, int count, std::size_t bytes) {
    for (int n = 0; n < count; ++n) {
        std::string data;
        while (data.size() < bytes) data += "file " + std::to_string(n) + " ";
        data.resize(bytes);
        system.Write(base + "inbound/secure/" + FileName(n), data);
        char tic[16];
        std::snprintf(tic, sizeof tic, "t%04d.tic", n);
        system.Write(base + "inbound/secure/" + tic,
                     "Area TESTFILE\r\nFile " + FileName(n) + "\r\nDesc File " + std::to_string(n) +
                         "\r\nFrom 2:240/2\r\nTo 2:240/1\r\nOrigin 2:240/2\r\nSize " + std::to_string(bytes) +
                         "\r\nCrc " + StrCRC32Hex(data) + "\r\nPw sekret\r\nSeenby 2:240/2\r\n");
    }
}

inline void ExpectEachFileOnceForEveryLink(const tSystem &system, const std::string &base, int count,
                                           std::size_t bytes) {
    std::map<std::string, int> fileLink, ticLink, listed;
    for (const std::string &line : system.Lines(base + "outbound/00f00004.flo")) ++fileLink[line];
    for (const std::string &line : system.Lines(base + "outbound/00f00003.flo"))
        for (const std::string &tic : system.Lines(line.substr(system.Root.size() + 2)))
            if (tic.rfind("File ", 0) == 0) ++ticLink[tic.substr(5)];
    for (const std::string &line : system.Lines(base + "files/test/files.bbs")) ++listed[line.substr(0, line.find(' '))];
    int inWork = 0;
    for (const std::string &name : system.Names(base + "work")) inWork += name.ends_with(".tic");
    EXPECT_EQ(inWork, count);
    EXPECT_TRUE(system.Names(base + "inbound/secure").empty());
    EXPECT_EQ(fileLink.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(ticLink.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const std::string file = FileName(n);
        EXPECT_EQ(system.Read(base + "files/test/" + file).size(), bytes) << file;
        EXPECT_EQ(fileLink[system.Path(base + "files/test/" + file)], 1) << file;
        EXPECT_EQ(ticLink[file], 1) << file;
        EXPECT_EQ(listed[file], 1) << file;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_FALSE(system.Exists(base + "data/tics.jnl"));
}

}  // namespace korvalin::e2e::tic_delivery
