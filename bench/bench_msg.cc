// One *.MSG area at the size of a busy netmail directory: 10,000 messages written through the
// message-base interface (each flushed and renamed into place), then listed and read back with
// their headers, kludges and text. Prints messages per second each way and peak memory.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "msgbase/msg_base_factory.h"

using namespace korvalin;
using bench::PeakKb;
using bench::Seconds;

int main(int argc, char **argv) {
    // An argument that is not a number becomes 0, and the write loop then does nothing.
    const int kMessages = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::string pattern = (std::filesystem::temp_directory_path() / "kvl-bench-msg-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the string itself, so from here on pattern is the
    // real directory name.
    if (!mkdtemp(pattern.data())) {
        std::printf("no scratch directory\n");
        return 0;
    }
    const std::string area = pattern + "/netmail";

    tMsgBasePtr base;
    if (!MsgBaseOpenOrCreate(base, "F" + area, 0, 0)) {
        std::printf("cannot create %s\n", area.c_str());
        return 0;
    }
    base->SetMailType(mtNetMail);
    base->SetDefaultZone(2);

    auto start = std::chrono::steady_clock::now();
    int written = 0;
    // The lock is held across the whole loop, so taking and releasing it is timed once, not per
    // message.
    base->LockBase();
    for (int i = 1; i <= kMessages; ++i) {
        base->StartNewMessage();
        base->SetFromName("Korvalin");
        base->SetToName("Sysop " + std::to_string(i % 100));
        base->SetSubject("Antwort " + std::to_string(i));
        // Message 1234 goes to node 234, point 2. The casts are needed because braces refuse to
        // narrow an int.
        base->SetDestAddr({2, 5020, static_cast<uint16_t>(i % 1000), static_cast<uint16_t>(i % 7)});
        base->SetOrigAddr({2, 5020, 9999, 0});
        base->SetDate("17.Dec 2026  05:00:00");
        base->AppendKludge("MSGID: 2:5020/9999 " + std::to_string(100000 + i));
        for (int line = 0; line < 20; ++line)
            base->AppendLine("ECHO.AREA." + std::to_string(line) + "  verbunden, eine Zeile der Antwort mit etwas Text");
        // 0 means success here; failed messages are left out of the printed rate.
        if (base->WriteMessage() == 0) ++written;
    }
    base->UnlockBase();
    // Taken before the close, so closing is not part of the write time, whereas the read time
    // below includes opening and closing.
    const double writeSeconds = Seconds(start);
    MsgBaseClose(base);

    start = std::chrono::steady_clock::now();
    int read = 0;
    size_t lines = 0;
    // The base is opened afresh under the same "F" name, and the default zone is set again on the
    // new object. If opening fails, the read line reports 0 messages.
    if (MsgBaseOpen(base, "F" + area)) {
        base->SetDefaultZone(2);
        for (bool more = base->SeekFirst(0, false); more; more = base->SeekNext()) {
            // A message with an unreadable header is skipped without being counted; continue still
            // runs SeekNext.
            if (!base->ReadHeader()) continue;
            TFTNAddr dest;
            base->GetDestAddr(dest);
            base->StartText();
            while (!base->EndOfText()) {
                // The line itself is dropped: the call moves the text on towards EndOfText, which
                // ends the loop.
                base->GetLineSkipKludges(79);
                ++lines;
            }
            ++read;
        }
        MsgBaseClose(base);
    }
    const double readSeconds = Seconds(start);

    std::printf("*.MSG write: %d messages in %.3f s, %.0f messages/s\n", written, writeSeconds,
                writeSeconds > 0 ? written / writeSeconds : 0.0);
    std::printf("*.MSG read:  %d messages (%zu lines) in %.3f s, %.0f messages/s\n", read, lines, readSeconds,
                readSeconds > 0 ? read / readSeconds : 0.0);
    std::printf("peak memory: %ld KiB\n", PeakKb());

    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
