// The ANNOUNCE command: the queued announcements become one mail script per target area and
// subject, listing the files area by area.

#include <algorithm>

#include "config/area.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/mail_script_file.h"
#include "config/mail_script_literal.h"
#include "config/run_time_info.h"
#include "foundation/dates.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/tic_context.h"

namespace korvalin {

namespace {

const std::string kRule(79, '-');
// Width of the columns before the description: name 13, blank, size 7, blank, date 8, blank,
// together 31. Further description lines therefore start right below the first.
constexpr int kDescriptionIndent = 31;

// The result begins with a blank, and 0 counts as singular: 1 gives " File", 3 gives " Files".
std::string Plural(int64_t count, const char *word) {
    return std::string(" ") + word + (count > 1 ? "s" : "");
}

std::string ShortDate(int32_t seconds) {
    DateTimeRec date = UnixToDateTime(seconds);
    return TwoDigits(date.Day) + "." + TwoDigits(date.Month) + "." + TwoDigits(date.Year % 100);
}

// The pointers lead into Records_ and Files_, so these entries are valid only until either list is
// changed.
struct tListed {
    const tAnnounceRecord *Record;
    const tAnnounceFile *File;
    std::string Target, Subject, Area, Name;   // upper-cased sort keys
};

}  // namespace

// Pairs the records with their files, sorts them, and hands each run of equal target and subject
// to WriteMail. Records_ is replaced at the very end because the sorted list points into it.
void tFileAnnounce::Announce() {
    if (Records_.empty()) return;
    std::vector<tListed> listed;
    int32_t skipped = 0;
    for (const tAnnounceRecord &record : Records_) {
        const tAnnounceFile *file = FindFile(record.FileId);
        // A record without its file is neither mailed nor kept, so it leaves the queue and is just
        // counted for the log.
        if (file == nullptr) {
            ++skipped;
            continue;
        }
        listed.push_back({&record, file, UpperStr(record.TargetTag), UpperStr(record.Subject),
                          UpperStr(file->AreaTag), UpperStr(file->FileName)});
    }
    if (skipped > 0)
        TicLog(Context, '!', Context.Lang->FileIdxKeysUnassigned(skipped, static_cast<int32_t>(Records_.size())));
    // Sorting by target and subject first makes the records of one mail adjacent, and by area next
    // lets WriteMail start a new block when the area changes. Records equal in all four keys keep
    // their queue order.
    std::stable_sort(listed.begin(), listed.end(), [](const tListed &a, const tListed &b) {
        if (a.Target != b.Target) return a.Target < b.Target;
        if (a.Subject != b.Subject) return a.Subject < b.Subject;
        if (a.Area != b.Area) return a.Area < b.Area;
        return a.Name < b.Name;
    });

    // A mail that could not be written keeps its announcements queued for the next ANNOUNCE.
    std::vector<tAnnounceRecord> kept;
    for (std::size_t first = 0; first < listed.size();) {
        std::size_t last = first;
        std::vector<const tAnnounceRecord *> mail;
        // The first record matches itself, so the run has at least one member and the outer loop
        // moves on. Keys (A,x), (A,x), (B,x) give one mail of two records and one of a single
        // record.
        while (last < listed.size() && listed[last].Target == listed[first].Target &&
               listed[last].Subject == listed[first].Subject)
            mail.push_back(listed[last++].Record);
        if (!WriteMail(mail))
            for (const tAnnounceRecord *record : mail) kept.push_back(*record);
        first = last;
    }

    // Announced files leave the queue with their announcements, so a later file of the same name
    // in the same area is queued with its own size, date and description.
    Records_ = std::move(kept);
    // Has to follow the assignment, as it reads Records_ to decide which files stay; those of
    // unwritten mails do.
    KeepNamedFiles();
}

// Expects at least one record, sorted by area, and a file entry behind each, since the results of
// FindFile are used without a test. Announce provides this.
bool tFileAnnounce::WriteMail(const std::vector<const tAnnounceRecord *> &records) {
    const tKvl_Lang &lang = *Context.Lang;
    tConfiguration &config = *Context.Config;
    tMailScriptFile script;
    if (!CreateMailScriptFile(script, Context)) {
        TicLog(Context, '!', lang.CreateError(config.Directories->Data, kDosPathNotFound));
        return false;
    }
    // Records are grouped by target and subject without regard to case, so spelling, sender and
    // addressee may differ within a mail; the first record decides them.
    const tAnnounceRecord &head = *records.front();
    script.Directive("AREA", head.TargetTag);
    script.Directive("SUBJECT", head.Subject);
    script.Directive("FROMNAME", head.From);
    script.Directive("TONAME", head.To);

    tAreas &areas = *config.FileAreaData->Areas;
    const std::string complain = lang.NoDescriptionComplain();
    int64_t allSize = 0, allFiles = 0, allAreas = 0;
    for (std::size_t first = 0; first < records.size();) {
        const tAnnounceFile &opening = *FindFile(records[first]->FileId);
        const std::string areaKey = UpperStr(opening.AreaTag);
        std::string description;
        tArea *previous = areas.Current;
        // The stock text for a missing description is treated like none, so it does not end up in
        // the heading.
        if (areas.FindByTag(opening.AreaTag) && areas.Current->GetDescription() != complain)
            description = areas.Current->GetDescription();
        areas.Current = previous;
        // Pushes the description to the right edge of the rule: a tag of 10 leaves 68, a
        // description of 20 needs 48 blanks, and 10 + 1 + 48 + 20 is 79. Lengths are taken before
        // MarkLiteral is applied. A tag of 78 or more gets no padding.
        const std::size_t width = opening.AreaTag.size() < 78 ? 78 - opening.AreaTag.size() : 0;
        std::string padding(description.size() < width ? width - description.size() : 0, ' ');
        script.WriteLine(MarkLiteral(opening.AreaTag) + " " + padding + MarkLiteral(description));
        script.WriteLine(kRule);

        int64_t areaSize = 0, areaFiles = 0;
        std::size_t last = first;
        for (; last < records.size(); ++last) {
            const tAnnounceFile &file = *FindFile(records[last]->FileId);
            // Leaves last at the first file of the next area, where the outer loop resumes.
            if (UpperStr(file.AreaTag) != areaKey) break;
            std::string line = MarkLiteral(file.FileName) +
                               std::string(file.FileName.size() < 13 ? 13 - file.FileName.size() : 0, ' ') + " " +
                               PadBlanksLeft(lang.FormatKBytes(file.Size), 7) + " " + ShortDate(file.Date);
            if (!file.Lines.empty()) line += " " + MarkLiteral(file.Lines.front());
            script.WriteLine(line);
            for (std::size_t n = 1; n < file.Lines.size(); ++n)
                script.WriteLine(std::string(kDescriptionIndent, ' ') + MarkLiteral(file.Lines[n]));
            // The sums are 64 bits wide, as several 32-bit sizes can exceed that range. A file
            // queued twice for this mail is listed and counted twice.
            areaSize += file.Size;
            ++areaFiles;
        }
        script.WriteLine(kRule);
        // The 14 blanks cover the name column and its gap, which puts the sum under the file
        // sizes. The label of the grand total below is 14 characters long for the same reason.
        script.WriteLine(std::string(14, ' ') + PadBlanksLeft(lang.FormatKBytes(areaSize), 7) + " in " +
                         NumberToStr(areaFiles) + Plural(areaFiles, "File"));
        script.WriteLine();
        allSize += areaSize;
        allFiles += areaFiles;
        ++allAreas;
        first = last;
    }
    script.WriteLine("    insgesamt " + PadBlanksLeft(lang.FormatKBytes(allSize), 7) + " in " + NumberToStr(allFiles) +
                     Plural(allFiles, "File") + " in " + NumberToStr(allAreas) + Plural(allAreas, "Area"));
    script.WriteLine();
    script.WriteLine("---");
    // The result of closing decides the fate of the announcements: on an error Announce keeps
    // these records for another try.
    int rc = script.Close();
    if (rc != 0) TicLog(Context, '!', lang.WriteError(script.Name(), rc));
    return rc == 0;
}

}  // namespace korvalin
