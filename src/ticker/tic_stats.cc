/*
 * Tallies accepted and rejected TICs and turns the figures into the lines of a mail. A success
 * only raises a counter and a size, while a failure becomes a record in one of three buckets, each
 * with its own running total. WriteBody reads counters and buckets without changing them.
 */
#include "ticker/tic_stats.h"

#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

void tTicStat_Files::Add(const tTicFailure &record) {
    Records.emplace(record.TicName, record);
    TotalSize += record.Size;
}

void tTicStat_Files::WriteList(std::vector<tTicStatLine> &lines) const {
    const tKvl_Lang &lang = *Context.Lang;
    for (const auto &[name, record] : Records) {
        lines.push_back({record.Area + " - " + record.TicName + " - " + lang.FormatKBytes(record.Size), true});
        lines.push_back({record.Reason, true});
    }
}

tTicStat::tTicStat(tRunTimeInfo &context) : Context(context), Dupes(context), NotFound(context), Others(context) {}

void tTicStat::AddSuccess(int64_t size) {
    ++AcceptedCount;
    AcceptedSize += size;
}

void tTicStat::AddFailure(const std::string &ticName, int32_t size, const std::string &area,
                          const std::string &reason) {
    tTicFailure record{CutStr(area), CutStr(reason), CutStr(ticName), size};
    const tKvl_Lang &lang = *Context.Lang;
    // The reason is compared uncut with the language's own texts, so a caller must pass exactly
    // those texts to reach the first two buckets; any other wording lands in Others.
    if (reason == lang.TicDupe()) Dupes.Add(record);
    else if (reason == lang.TicFileNotFound()) NotFound.Add(record);
    else Others.Add(record);
}

std::vector<tTicStatLine> tTicStat::WriteBody() const {
    const tKvl_Lang &lang = *Context.Lang;
    auto figures = [&lang](int64_t count, int64_t size) { return NumberToStr(count) + " " + lang.FormatKBytes(size); };
    std::vector<tTicStatLine> lines;
    // With 5 accepted, 2 duplicate, 1 not found and 1 other, the total is 9 but the failed line
    // shows 2, because duplicates have a line of their own. The cast makes the sum 64-bit.
    lines.push_back({"  insgesamt: " + figures(int64_t(AcceptedCount) + Dupes.Count() + NotFound.Count() + Others.Count(),
                                              AcceptedSize + Dupes.Size() + NotFound.Size() + Others.Size())});
    lines.push_back({"erfolgreich: " + figures(AcceptedCount, AcceptedSize)});
    lines.push_back({" fehlerhaft: " + figures(int64_t(NotFound.Count()) + Others.Count(), NotFound.Size() + Others.Size())});
    lines.push_back({"    doppelt: " + figures(Dupes.Count(), Dupes.Size())});
    lines.push_back({""});
    lines.push_back({"Doppelte:"});
    Dupes.WriteList(lines);
    lines.push_back({""});
    lines.push_back({"Nicht gefunden:"});
    NotFound.WriteList(lines);
    lines.push_back({""});
    lines.push_back({"Sonstiges:"});
    Others.WriteList(lines);
    return lines;
}

}  // namespace korvalin
