/*
 * Reads and writes the posting journal as lines of a key word and a value. Loading collects the
 * values in a local journal and hands it over only when header, end line and part count agree, so
 * a failed load leaves the caller's journal untouched. Saving builds the whole text in memory
 * before the file is written.
 */
#include "driver/mail_script_journal.h"

#include "driver/mail_script_text_file.h"
#include "foundation/atomic_file.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Reads up to the first non-digit, so "12x" gives 12 and an empty text 0. The 64-bit sum is
// checked after each digit and cannot wrap: "4294967296" gives 0, not a truncated serial.
uint32_t ParseSerial(const std::string &text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) return 0;
    }
    return static_cast<uint32_t>(value);
}

// Only lower-case digits count: "1f" gives 31, "1F" stops after the 1. Eight digits at most keep
// the value within 32 bits.
uint32_t ParseHex(const std::string &text) {
    uint32_t value = 0;
    for (char c : text.substr(0, 8)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

}  // namespace

bool tPostJournal::AllDone() const {
    for (bool done : Done)
        if (!done) return false;
    // A journal without parts is not done, though the loop finds nothing open.
    return !Done.empty();
}

bool LoadPostJournal(const std::string &path, tPostJournal &journal) {
    tScriptTextFile file;
    if (file.Open(path) != 0) return false;
    tPostJournal j;
    bool header = false, end = false;
    std::string done;
    while (!file.Eof()) {
        std::string line = file.ReadLine();
        std::string key = FirstWord(line);
        std::string value = RestAfterFirstWord(line);
        if (key == "KVLPOST") header = value == "1";
        else if (key == "script") j.ScriptCRC = ParseHex(value);
        else if (key == "serial") j.FirstSerial = ParseSerial(value);
        else if (key == "parts") j.Parts = StrToLong(value);
        else if (key == "sender") j.Sender = value;
        else if (key == "done") done = value;
        else if (key == "end") end = true;
    }
    // With "parts 3" the done line must hold exactly three characters; the end line shows that the
    // text was not cut short.
    if (!header || !end || j.Parts <= 0 || done.size() != static_cast<std::size_t>(j.Parts)) return false;
    for (char c : done) j.Done.push_back(c == '1');
    journal = std::move(j);
    return true;
}

int SavePostJournal(const std::string &path, const tPostJournal &journal, bool deferSync) {
    std::string text = "KVLPOST 1\r\nscript " + HexStr(journal.ScriptCRC, 8) + "\r\nserial " +
                       std::to_string(journal.FirstSerial) + "\r\nparts " +
                       IntToStr(journal.Parts) + "\r\nsender " + journal.Sender + "\r\ndone ";
    // One digit per entry: Done must hold as many entries as Parts says, or loading refuses the
    // file.
    for (bool done : journal.Done) text += done ? '1' : '0';
    text += "\r\nend\r\n";
    return WriteFileAtomically(path, text, {.DeferSync = deferSync});
}

void DeletePostJournal(const std::string &path) { Platform().Unlink(path); }

}  // namespace korvalin
