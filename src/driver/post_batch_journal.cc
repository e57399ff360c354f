/*
 * Writes and reads back the list of scripts in a batch, one text line per script between a header
 * and an "end" line. SavePostBatchJournal builds the whole text in memory and replaces the file in
 * one step. LoadPostBatchJournal hands out entries only once it has met "end", so a text cut short
 * yields an empty list and false.
 */
#include "driver/post_batch_journal.h"

#include "driver/mail_script_text_file.h"
#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr const char *kHeader = "KVLBATCH 1";
constexpr const char *kJournalName = "korvalin.mlb";

// Accepts digits only, with lower-case a to f in base 16, so "1f" gives 31; signs, blanks and
// empty text fail. Checking the 32-bit limit after every digit keeps the 64-bit value from
// overflowing.
bool ParseNumber(const std::string &text, uint64_t &value, int base) {
    value = 0;
    if (text.empty()) return false;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return false;
    }
    return true;
}

bool ParseEntry(const std::string &line, tBatchJournalEntry &entry) {
    // Five words, then the script's name to the end of the line (a name may hold blanks).
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < 5 && at < line.size()) {
        std::size_t end = line.find(' ', at);
        // Each of the five words must be followed by a blank. Two blanks in a row give an empty
        // word, which is how an empty sender is read back; a sender containing a blank would shift
        // the words after it.
        if (end == std::string::npos) return false;
        words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (words.size() != 5 || at >= line.size()) return false;
    uint64_t crc = 0, serial = 0, parts = 0;
    if (!ParseNumber(words[0], crc, 16) || !ParseNumber(words[1], serial, 10) || !ParseNumber(words[2], parts, 10))
        return false;
    // The flags must match the part count: 3 parts with "101" mark the first and third as done.
    // The entry is filled only after this check.
    if (parts == 0 || words[4].size() != parts) return false;
    entry.Script = line.substr(at);
    entry.Journal = tPostJournal{static_cast<uint32_t>(crc), static_cast<uint32_t>(serial),
                                 static_cast<int32_t>(parts), words[3], {}};
    for (char c : words[4]) entry.Journal.Done.push_back(c == '1');
    return true;
}

}  // namespace

std::string PostBatchJournalPath(const std::string &dataDir) { return JoinPath(dataDir, kJournalName); }

bool IsPostBatchJournalLeftover(const std::string &name) {
    // The atomic writer's temporary names: "." + the target's name + "." + process and counter + ".tmp".
    const std::string prefix = std::string(".") + kJournalName + ".";
    // The length test demands at least one character between the prefix and ".tmp".
    return name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - 4, 4, ".tmp") == 0;
}

bool LoadPostBatchJournal(const std::string &path, std::vector<tBatchJournalEntry> &entries) {
    entries.clear();
    tScriptTextFile file;
    if (file.Open(path) != 0) return false;
    if (file.ReadLine() != kHeader) return false;
    std::vector<tBatchJournalEntry> read;
    while (!file.Eof()) {
        const std::string line = file.ReadLine();
        if (line == "end") {
            entries = std::move(read);
            return true;
        }
        tBatchJournalEntry entry;
        if (ParseEntry(line, entry)) read.push_back(std::move(entry));
    }
    return false;
}

int SavePostBatchJournal(const std::string &path, const std::vector<tBatchJournalEntry> &entries) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const tBatchJournalEntry &e : entries) {
        text += HexStr(e.Journal.ScriptCRC, 8) + " " + std::to_string(e.Journal.FirstSerial) + " " +
                IntToStr(e.Journal.Parts) + " " + e.Journal.Sender + " ";
        for (bool done : e.Journal.Done) text += done ? '1' : '0';
        text += " " + e.Script + "\r\n";
    }
    // An empty list still gets both the header and "end", and loads as a valid journal without
    // entries.
    text += "end\r\n";
    return WriteFileAtomically(path, text, {.DeferSync = true});
}

}  // namespace korvalin
