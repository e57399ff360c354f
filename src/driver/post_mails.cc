/*
 * Builds a poster for the length of one call and lets it work with the Data directory as the
 * current directory. WithPoster holds the setup that posting all scripts and posting a single one
 * share; the callable passed in decides which of the two is done.
 */
#include "driver/post_mails.h"

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "driver/mail_script_config_env.h"
#include "driver/mail_script_poster.h"
#include "foundation/log.h"
#include "foundation/platform.h"

namespace korvalin {

namespace {

template <typename Work>
bool WithPoster(tRunTimeInfo &rti, tRunData &runData, Work work) {
    if (!rti.Config || !rti.Lang) return false;
    tConfigPostEnvironment env(*rti.Config);
    tLog *log = rti.Log.get();
    tMailScriptPoster poster(env, runData, *rti.Lang, [log](char level, const std::string &text) {
        if (log) log->Log(level, text);
    }, rti.Procs.get());
    Platform().SetCurrentDir(env.Settings().DataDir);
    const bool result = work(poster);
    // Asked only after the work, while the poster still exists: a note made here turns an
    // otherwise normal end of the run into exit code 1.
    if (poster.LeftWork) rti.WorkLeft.Note("Mailskripte in " + env.Settings().DataDir);
    return result;
}

}  // namespace

void PostMails(tRunTimeInfo &runTimeInfo, tRunData &runData) {
    WithPoster(runTimeInfo, runData, [](tMailScriptPoster &poster) {
        poster.PostAll();
        return true;
    });
}

bool PostMessage(tRunTimeInfo &runTimeInfo, tRunData &runData, const std::string &fileName) {
    return WithPoster(runTimeInfo, runData,
                      [&fileName](tMailScriptPoster &poster) { return poster.PostMessage(fileName); });
}

}  // namespace korvalin
