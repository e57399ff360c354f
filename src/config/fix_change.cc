#include "config/fix_change.h"

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/mail_script_file.h"
#include "config/model_env.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// What waits for the sysop when requests to uplinks could not be written or made durable.
constexpr const char *kUplinkRequestsLeft = "Anfragen an Uplinks";

}  // namespace

tFixChange::tFixChange(const tModelEnv &env, const std::string &robotName) : Env(env), RobotName(robotName) {}

void tFixChange::Queue(int32_t uplinkId, uint8_t kind, const std::string &text) {
    Current = nullptr;
    auto found = QueueIndex.find(uplinkId);
    // Queues is open to readers; an index that no longer matches it is rebuilt rather than trusted.
    if (found != QueueIndex.end() && (found->second >= Queues.size() || Queues[found->second].UplinkId != uplinkId)) {
        QueueIndex.clear();
        for (std::size_t i = 0; i < Queues.size(); ++i) QueueIndex.emplace(Queues[i].UplinkId, i);
        found = QueueIndex.find(uplinkId);
    }
    if (found != QueueIndex.end()) {
        Current = &Queues[found->second];
    } else {
        QueueIndex[uplinkId] = Queues.size();
        Queues.push_back({uplinkId, {}});
        Current = &Queues.back();
    }
    tFixRequest request;
    request.Kind = kind;
    request.Text = NthWord(text, 1);
    if (kind == 3) request.Second = NthWord(text, 2);
    Current->Requests.push_back(std::move(request));
}

std::vector<tFixChange::tLine> tFixChange::Lines(const tUplinkQueue &queue) const {
    std::vector<tLine> lines{{"$AREA " + NetmailAreaTag(Env.MailData), {}}};
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    tAKA *aka = akas.GetByID(queue.UplinkId) ? akas.Current : nullptr;
    akas.PopCurrent();
    lines.push_back({"$TOAKA " + (aka ? AddrToStr(aka->Addr.Addr) : std::string()), {}});
    tUser *link = (aka && Env.Users) ? Env.Users->Get(aka->UserNo) : nullptr;
    if (link) {
        lines.push_back({"$SUBJECT " + link->PWD, {}});
        lines.push_back({"$TONAME " + RobotName, {}});
    } else {
        lines.push_back({"$TONAME " + Env.SysopName, {}});
    }
    for (const tFixRequest &r : queue.Requests) {
        switch (r.Kind) {
        case 0: lines.push_back({"-", r.Text}); break;
        case 1: lines.push_back({"+", r.Text}); break;
        default: lines.push_back({"#", r.Text + " " + r.Second}); break;
        }
    }
    return lines;
}

std::vector<std::string> tFixChange::ScriptLines(const tUplinkQueue &queue) const {
    std::vector<std::string> lines;
    for (const tLine &line : Lines(queue)) lines.push_back(line.Plain + line.Outside);
    return lines;
}

void tFixChange::Clear() {
    Queues.clear();
    QueueIndex.clear();
    Current = nullptr;
}

void tFixChange::Send(const std::function<void(const std::vector<std::string> &lines)> &writeScript) {
    for (const tUplinkQueue &queue : Queues) writeScript(ScriptLines(queue));
    Clear();
}

bool tFixChange::WriteScript(const std::string &dataDir, const tUplinkQueue &queue) const {
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    const bool known = akas.GetByID(queue.UplinkId);
    const std::string address = known ? AddrToStr(akas.Current->Addr.Addr) : std::string();
    akas.PopCurrent();

    tMailScriptFile file;
    int rc = 0;
    if (!known) {
        // Only registered addresses are ever queued; a mail without a recipient address would go to
        // the sysop of 0:0/0.
        Env.LogLine('!', Env.Lang->InternalErrorText() + " " + std::to_string(queue.UplinkId));
    } else if (dataDir.empty()) {
        // No Data directory to write into (a configuration without one): the requests are logged.
    } else if ((rc = file.OpenScript(dataDir, Env.UnixNow(), kSecretFilePermissions)) != 0) {
        Env.LogLine('!', Env.Lang->CreateError(file.Name().empty() ? dataDir : file.Name(), rc));
    } else {
        for (const tLine &line : Lines(queue)) {
            if (line.Outside.empty()) file.WriteLine(line.Plain);
            else file.MixedLine(line.Plain, line.Outside);
        }
        rc = file.Close();
        if (rc == 0) return true;
        Env.LogLine('!', Env.Lang->WriteError(file.Name(), rc));
    }
    // What the uplink would have been asked; the passwords of the subject line stay out of the log.
    for (const tLine &line : Lines(queue)) {
        if (line.Plain.empty() || line.Plain[0] != '$') Env.LogLine('!', address + " " + line.Plain + line.Outside);
    }
    return false;
}

bool tFixChange::SendTo(const std::string &dataDir) {
    bool all = true;
    for (const tUplinkQueue &queue : Queues) {
        if (!WriteScript(dataDir, queue)) all = false;
    }
    Clear();
    return all;
}

bool tFixChange::Send() {
    tRunTimeInfo *owner = Env.Owner;
    const bool haveDir = owner && owner->Config && owner->Config->Directories;
    if (!haveDir && !Queues.empty()) Env.LogLine('!', Env.Lang->InternalErrorText());
    return SendTo(haveDir ? owner->Config->Directories->Data : std::string());
}

bool SendUplinkRequests(tConfiguration &config) {
    // The requests of the whole run are made durable with one sync, before the posting reads them.
    tScriptSyncBatch durable(config.Directories ? config.Directories->Data : std::string());
    tScriptGroup scripts;
    bool all = true;
    if (config.FileAreaData && config.FileAreaData->FixChange) all = config.FileAreaData->FixChange->Send() && all;
    if (config.MailAreaData && config.MailAreaData->FixChange) all = config.MailAreaData->FixChange->Send() && all;
    // A request that failed does not excuse the others written from their sync; a failing sync
    // fails the group as well.
    if (!scripts.Written().empty()) {
        const int rc = durable.Commit();
        if (rc != 0) config.ModelEnv.LogLine('!', config.ModelEnv.Lang->WriteError(durable.Directory(), rc));
    }
    // Each request not written is logged with what it would have asked.
    all = all && !scripts.Failed();
    if (!all && config.ModelEnv.Owner) config.ModelEnv.Owner->WorkLeft.Note(kUplinkRequestsLeft);
    return all;
}

}  // namespace korvalin
