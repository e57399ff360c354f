// What the program reads as a file is a regular file of bounded size. korvalin.cfg, the routing
// files, mail scripts and the texts they include may name anything on the machine: /dev/zero
// never ends, a FIFO holds an open until a writer comes. Every opening for reading, the whole-file
// read of scripts (ReadFileAt) and ReadWholeFile refuse those at once (code 5, as a directory
// already is), and the whole-file reads refuse a file above kMaxWholeFileBytes (code 5).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "foundation/file_utils.h"
#include "foundation/platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

using namespace std::chrono_literals;

class ReadFileKinds : public ::testing::Test {
protected:
    void SetUp() override {
        Fifo = Dir.Path("fifo");
        ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
        Dir.MakeDir("sub");
        ASSERT_EQ(::symlink("/dev/zero", Dir.Path("zero.cfg").c_str()), 0);
    }

    // The code of `read` on path, which must come back without waiting. A read that blocks in
    // the FIFO is freed by opening the FIFO for writing, and fails the test.
    int Prompt(const std::string &path, const std::function<int(const std::string &)> &read) {
        auto result = std::async(std::launch::async, read, path);
        if (result.wait_for(10s) == std::future_status::ready) return result.get();
        ADD_FAILURE() << path << ": the read waits";
        const int writer = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        return result.get();
    }

    tTempDir Dir;
    std::string Fifo;
};

int OpenForReading(const std::string &path) {
    tFileHandle handle = kNoFile;
    const int code = RealPlatform().Open(path, ReadMode(), handle);
    if (handle != kNoFile) RealPlatform().Close(handle);
    return code;
}

int ReadWhole(const std::string &path) {
    std::string contents;
    const int code = ReadWholeFile(path, contents);
    return contents.empty() ? code : -1;
}

int ReadAt(const std::string &path) {
    std::string bytes;
    bool openFailed = false;
    const int code = RealPlatform().ReadFileAt(kNoFile, path, bytes, openFailed);
    return bytes.empty() && openFailed ? code : -1;
}

TEST_F(ReadFileKinds, ADeviceAFifoAndADirectoryAreRefusedAtOnceByEveryReader) {
    const struct {
        const char *Name;
        std::function<int(const std::string &)> Read;
    } readers[] = {{"Open", OpenForReading}, {"ReadWholeFile", ReadWhole}, {"ReadFileAt", ReadAt}};
    // /dev/zero (also behind a link) is only opened here: a reader that took it would read on
    // without end. /dev/null stands for every device in the whole reads.
    EXPECT_EQ(OpenForReading("/dev/zero"), kDosAccessDenied);
    EXPECT_EQ(OpenForReading(Dir.Path("zero.cfg")), kDosAccessDenied);
    for (const auto &reader : readers) {
        SCOPED_TRACE(reader.Name);
        EXPECT_EQ(Prompt("/dev/null", reader.Read), kDosAccessDenied);
        EXPECT_EQ(Prompt(Fifo, reader.Read), kDosAccessDenied);
        EXPECT_EQ(Prompt(Dir.Path("sub"), reader.Read), kDosAccessDenied);
    }
}

TEST_F(ReadFileKinds, ARegularFileIsReadWholeAndAFileAboveTheBoundOnlyOpened) {
    Dir.Write("small.cfg", "[Misc]\r\n");
    std::string contents;
    EXPECT_EQ(ReadWholeFile(Dir.Path("small.cfg"), contents), kDosOk);
    EXPECT_EQ(contents, "[Misc]\r\n");
    std::string bytes;
    bool openFailed = true;
    EXPECT_EQ(RealPlatform().ReadFileAt(kNoFile, Dir.Path("small.cfg"), bytes, openFailed), kDosOk);
    EXPECT_EQ(bytes, "[Misc]\r\n");

    // A sparse file one byte above the bound: no whole read takes it, but a file of any size can
    // still be opened (file-echo files are copied and checked through such opens).
    const std::string big = Dir.Path("big.cfg");
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxWholeFileBytes + 1)), 0);
    ::close(fd);
    // Refused like a device: too large is the input's fault, not a system out of memory the run
    // would wait on.
    EXPECT_EQ(ReadWhole(big), kDosAccessDenied);
    EXPECT_EQ(ReadAt(big), kDosAccessDenied);
    EXPECT_EQ(OpenForReading(big), kDosOk);
}

}  // namespace
}  // namespace korvalin
