/*
 * Turns the collected lines into one mail script per target area. The work is in Destroy, called
 * directly or by the destructor; Done lets it run once only.
 */
#include "areamgr/create_announce_mail.h"

#include <exception>

#include "areamgr/area_worker_support.h"
#include "config/announce_data.h"
#include "config/area.h"
#include "config/area_list.h"
#include "config/mail_script_file.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"

namespace korvalin {

tCreateAnnounceMail::~tCreateAnnounceMail() {
    // Compared with the count at construction, not with zero, so an object created while another
    // error is already unwinding still writes its mails.
    if (std::uncaught_exceptions() > UncaughtAtCreate) return;
    Destroy();
}

void tCreateAnnounceMail::Destroy() {
    if (Done) return;
    // Set before the work, so the destructor does not write again after a Destroy that ended
    // early.
    Done = true;
    if (Lines.empty()) return;
    tAreas &areas = *WorkerAreaData(Owner, true).Areas;
    // Copied: looking areas up below must not disturb the settings' own list.
    const std::vector<int32_t> targets = Settings.GetAreaIds();
    for (int32_t id : targets) {
        if (!areas.FindById(id)) continue;
        const std::string tag = areas.Current->Tag;
        tMailScriptFile script;
        if (!CreateMailScriptFile(script, Owner)) {
            WorkerLog(Owner, '!', WorkerTexts(Owner).CreateError(script.Name(), script.Error()));
            // Only this area loses its mail; the remaining targets are still served.
            continue;
        }
        script.Directive("AREA", tag);
        script.Directive("ToName", Settings.To);
        script.Directive("FromName", Settings.From);
        script.Directive("Subject", Settings.Subject);
        for (const std::string &line : Lines) script.WriteLine(line);
        const std::string name = script.Name();
        if (const int rc = script.Close(); rc != 0) WorkerLog(Owner, '!', WorkerTexts(Owner).WriteError(name, rc));
    }
}

}  // namespace korvalin
