#include "driver/post_recovery.h"

#include "driver/mail_script_journal.h"
#include "driver/mail_script_text_file.h"
#include "driver/mail_script_texts.h"
#include "driver/post_batch_journal.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"

namespace korvalin {

void RemoveOrphanPostJournals(const std::string &dataDir, const std::vector<std::string> &scripts,
                              std::set<std::string> &journals) {
    const std::set<std::string> present(scripts.begin(), scripts.end());
    for (auto it = journals.begin(); it != journals.end();) {
        // Left behind by a run that stopped after its script had gone.
        const std::string script = it->substr(0, it->size() - 1);
        if (present.count(script) == 0 && !FileExists(JoinPath(dataDir, script))) {
            DeletePostJournal(JoinPath(dataDir, *it));
            it = journals.erase(it);
        } else {
            ++it;
        }
    }
}

bool RecoverPostBatchJournal(const tPostSettings &settings, const tKvl_Lang &lang,
                             const std::function<void(char level, const std::string &text)> &log) {
    const std::string path = PostBatchJournalPath(settings.DataDir);
    std::vector<tBatchJournalEntry> entries;
    if (!LoadPostBatchJournal(path, entries)) {
        tFileInfo info;
        const int rc = Platform().Stat(path, info);
        if (rc == kDosFileNotFound || rc == kDosPathNotFound) return true;
        // Written whole under its name, it is never cut short: it is damaged or cannot be read.
        log('!', BatchJournalUnreadableText(path));
        return false;
    }
    const bool workIsData = ExpandPath(settings.WorkDir) == ExpandPath(settings.DataDir);
    for (const tBatchJournalEntry &e : entries) {
        const std::string script = JoinPath(settings.DataDir, e.Script);
        if (!FileExists(script) && !workIsData) {
            // Moved into Work before its messages were known to be durable (a power loss may have
            // kept the move and lost a message): back into Data, where its journal tells the next
            // posting what is still missing. Another script of that name is left alone.
            const std::string moved = JoinPath(settings.WorkDir, e.Script);
            tScriptTextFile text;
            if (text.Open(moved) != 0 || text.ContentCRC() != e.Journal.ScriptCRC) continue;
            if (Platform().RenameNoReplace(moved, script) != 0) continue;
        }
        if (!FileExists(script)) continue;
        // A journal of its own the script may have from an earlier failure says the same or less.
        const std::string journal = PostJournalPath(script);
        if (const int rc = SavePostJournal(journal, e.Journal, true); rc != 0) {
            log('!', PostCreateErrorText(lang, journal, rc));
            return false;
        }
    }
    // The journals and the moves back, durable at once, before the batch journal goes.
    if (const int rc = Platform().SyncFileSystem(settings.DataDir); rc != 0) {
        log('!', PostWriteErrorText(lang, settings.DataDir, rc));
        return false;
    }
    DeletePostJournal(path);
    return true;
}

}  // namespace korvalin
