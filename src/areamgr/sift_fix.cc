#include "areamgr/sift_fix.h"

#include <memory>
#include <vector>

#include "areamgr/area_msg_base.h"
#include "areamgr/fix_handler.h"
#include "areamgr/fix_log.h"
#include "areamgr/fix_words.h"
#include "areamgr/list_mails.h"
#include "areamgr/fix_reply.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/main_config_general.h"
#include "config/mail_script_file.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/background_task.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/procs.h"
#include "foundation/shared_file.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin {

namespace {

constexpr int32_t kMaxLine = 256;
// Requests answered before their answers are synced and they are marked.
constexpr std::size_t kRequestBatch = 64;

class tRequestScan {
public:
    tRequestScan(tRunTimeInfo &rti, tMsgBase_Abs &base, const tFixKillWorkerFactory &makeKill)
        : Rti(rti), Config(*rti.Config), Lang(*rti.Lang), Base(base), MakeKill(makeKill) {
        Request.NetmailBase = &base;
    }

    void Run() {
        // The answers of a batch of requests are made durable with one sync, and only then are
        // the requests marked received: a request is never marked without its answer, and a run
        // that ends before the mark answers it again. The sync of a batch runs while the next
        // batch is answered.
        tScriptSyncBatch answers(Config.Directories ? Config.Directories->Data : std::string());
        // The log lines of a batch leave with it, in one write: a request whose answer a killed
        // run did not make durable is answered and logged again by the next run.
        tLogHold logHold(Rti.Log.get());
        for (bool more = Base.SeekFirst(0, false); more && !Stopped; more = Base.SeekNext()) {
            // A run asked to stop ends here, between two requests: each one answered so far has
            // its answer written and its received mark set.
            if (StopRequested()) break;
            if (!Base.ReadHeader() || Base.IsReceived()) continue;
            Base.GetDestAddr(Request.ReplyFrom);
            if (!Config.OwnAKAs || !Config.OwnAKAs->IsOwnAddress(Request.ReplyFrom)) continue;
            Request.RobotName = CutStr(Base.GetToName());
            tRobotKind kind = ClassifyRobotName(Config, Request.RobotName);
            if (kind == RobotNone) continue;
            tScriptGroup scripts;
            Answer(kind, scripts);
            if (scripts.Failed()) {
                // Logged where it failed. Half an answer is no answer: what was written of it
                // goes, and the request waits unmarked with the ones after it.
                Withdraw(scripts.Written());
                LeaveRest();
                break;
            }
            Answered.push_back({Base.GetMsgNum(), scripts.Written()});
            if (Answered.size() >= kRequestBatch) {
                SyncBatch(answers);
                logHold.Flush();
            }
        }
        MarkAnswered(answers);
    }

private:
    // A request answered whose answer is not yet known to be on disk, and the scripts of the answer.
    struct tAnswered {
        int32_t MsgNum;
        std::vector<std::string> Scripts;
    };

    void Answer(tRobotKind kind, const tScriptGroup &scripts) {
        Request.ReplyId = CutStr(ReadReplyId(Base));
        Base.GetOrigAddr(Request.ReplyTo);
        Request.FromName = Base.GetFromName();
        FixLog(Rti, '#', Request.FromName + "@" + AddrToStr(Request.ReplyTo) + " --> " + Request.RobotName + "@" +
                             AddrToStr(Request.ReplyFrom));

        Request.Link = nullptr;
        Request.SenderEntry = nullptr;
        tAKAs &akas = *Config.AKAs;
        tUser *user = nullptr;
        if (akas.FindAddr(Request.ReplyTo) && akas.Current->UserNo != 0 && Config.Users)
            user = Config.Users->Get(akas.Current->UserNo);
        if (!user) {
            SendIncludeReply(Rti, Request, "NOTFOUND.ERR");
            FixLog(Rti, '#', Lang.FixUserNotFound());
        } else {
            Request.Link = user;
            Request.SenderEntry = akas.Current;
            const std::string subject = UpperStr(FixBlanked(Base.GetSubject()));
            // The password is the only proof of who sent a netmail; an empty one proves nothing.
            if (!user->PWD.empty() && FixFirstWord(subject) == UpperStr(user->PWD)) {
                Process(kind, FixRestAfterFirstWord(subject), scripts);
            } else {
                SendIncludeReply(Rti, Request, "WRONGPWD.ERR");
                FixLog(Rti, '#', Lang.WrongPassword());
            }
        }
    }

    // The system failed under the scan: the requests from here on wait for the next run.
    void LeaveRest() {
        Stopped = true;
        Rti.WorkLeft.Note(kFixRequestsLeft);
    }

    // Takes back the answer to a request that stays unmarked: posted now, it would be sent again
    // when the next run answers the request.
    void Withdraw(const std::vector<std::string> &scripts) { WithdrawScripts(Rti, scripts); }

    // A batch is full: its sync runs beside the answering of the next one, and the batch before,
    // synced by now, is marked.
    void SyncBatch(tScriptSyncBatch &answers) {
        SettleSyncing(answers);
        if (Stopped || Answered.empty()) return;
        Syncing = std::move(Answered);
        Answered.clear();
        const std::string dir = answers.Directory().empty() ? "." : answers.Directory();
        answers.NoteSyncBegun();
        Syncer.Start([this, dir] { SyncResult = Platform().SyncFileSystem(dir); });
    }

    void SettleSyncing(tScriptSyncBatch &answers) {
        if (Syncing.empty()) return;
        Syncer.Wait();
        Settle(SyncResult, Syncing, answers.Directory());
    }

    // The end of the scan: the batch whose sync runs, then the last one with a sync of its own.
    void MarkAnswered(tScriptSyncBatch &answers) {
        SettleSyncing(answers);
        if (Answered.empty()) return;
        Settle(answers.Commit(), Answered, answers.Directory());
    }

    // Marks the requests of a batch whose sync gave rc.
    void Settle(int rc, std::vector<tAnswered> &batch, const std::string &dir) {
        if (rc != 0) {
            // Not known to be on disk: the requests stay unmarked and the next run answers them.
            // So do those answered since, whose sync is not even begun: the scan stops here.
            FixLog(Rti, '!', Lang.WriteError(dir, rc));
            for (const tAnswered &answered : batch) Withdraw(answered.Scripts);
            for (const tAnswered &answered : Answered) Withdraw(answered.Scripts);
            batch.clear();
            Answered.clear();
            LeaveRest();
            return;
        }
        const int32_t scanAt = Base.GetMsgNum();
        for (const tAnswered &answered : batch) {
            const int32_t n = answered.MsgNum;
            if (Base.SeekFirst(n, false) && Base.GetMsgNum() == n && Base.ReadHeader() && !MarkReceived()) {
                Withdraw(answered.Scripts);
                LeaveRest();
            }
        }
        batch.clear();
        // Back to where the scan is.
        Base.SeekFirst(scanAt, false);
    }

    static tLinkedAreasIndex *LinkedOf(tAreaDataInfo &data, std::unique_ptr<tLinkedAreasIndex> &index) {
        if (!index) index = std::make_unique<tLinkedAreasIndex>(data);
        return index.get();
    }

    std::unique_ptr<tSift_ABS> MakeHandler(tRobotKind kind) {
        tUser &link = *Request.Link;
        switch (kind) {
            case RobotAreafix:
                return std::make_unique<tSift_Fix>(Rti, Request, *Config.MailAreaData, link, *Request.SenderEntry,
                                                   MakeKill, LinkedOf(*Config.MailAreaData, MailLinked));
            case RobotFilefix:
                return std::make_unique<tSift_Fix>(Rti, Request, *Config.FileAreaData, link, *Request.SenderEntry,
                                                   MakeKill, LinkedOf(*Config.FileAreaData, FileLinked));
            default: return std::make_unique<tSift_ABS>(Rti, Request, link);
        }
    }

    void Process(tRobotKind kind, const std::string &subjectRest, const tScriptGroup &scripts) {
        std::unique_ptr<tSift_ABS> handler = MakeHandler(kind);
        tMailScriptFile script;
        if (WriteReplyScriptHeader(Rti, Request, script)) script.WriteLine("@include(FIX_ANSW.TXT)");
        handler->ParseSubject(subjectRest);
        WriteReplyLines(Rti, script, handler->ReplyLines);

        Base.StartText();
        while (!Base.EndOfText()) {
            const std::string line = Base.GetLineSkipKludges(kMaxLine);
            const std::string first = FixFirstWord(line);
            if (first == "---") break;
            if (first.empty()) continue;
            WriteReplyLines(Rti, script, {{Lang.CommandEcho(line), true}});
            handler->ReplyLines.clear();
            handler->ProcessLine(line);
            WriteReplyLines(Rti, script, handler->ReplyLines);
            script.WriteLine();
        }
        CloseReplyScript(Rti, script);
        // The lists, the help and the deletions the request asked for go with its answer: without
        // the answer they wait with the request for the next run.
        if (scripts.Failed()) handler->Discard();
        else handler->Destroy();
    }

    // False when the mark could not be stored: the next run would answer the request again.
    bool MarkReceived() {
        LastShareError = 0;
        Base.SetReceived(true);
        int32_t rc = Base.RewriteHeader();
        // A base that stores the mark at once (*.MSG) tells a failure only by not holding it.
        if (rc == 0 && !Base.IsReceived()) rc = LastShareError != 0 ? LastShareError : kDosDiskWrite;
        if (rc != 0)
            FixLog(Rti, '!', Lang.AreaWriteFailed(Config.MailAreaData ? NetTag() : std::string("NETMAIL"), rc));
        return rc == 0;
    }

    std::string NetTag() const {
        auto *areas = dynamic_cast<tMailAreas *>(Config.MailAreaData->Areas.get());
        return areas && areas->Net ? areas->Net->Tag : std::string("NETMAIL");
    }

    tRunTimeInfo &Rti;
    tConfiguration &Config;
    const tKvl_Lang &Lang;
    tMsgBase_Abs &Base;
    const tFixKillWorkerFactory &MakeKill;
    tFixRequestState Request;
    // Requests answered whose answers are not yet known to be on disk, and the batch before
    // them, whose sync runs.
    std::vector<tAnswered> Answered, Syncing;
    int SyncResult = 0;
    tBackgroundTask Syncer;
    // A failure of the system stopped the scan.
    bool Stopped = false;
    // The areas of each address, for the lists of linked areas of all requests.
    std::unique_ptr<tLinkedAreasIndex> MailLinked, FileLinked;
};

}  // namespace

tRobotKind ClassifyRobotName(const tConfiguration &config, const std::string &name) {
    if (config.AreafixNames && config.AreafixNames->Contains(name)) return RobotAreafix;
    if (config.FilefixNames && config.FilefixNames->Contains(name)) return RobotFilefix;
    if (config.KorvalinNames && config.KorvalinNames->Contains(name)) return RobotKorvalin;
    return RobotNone;
}

std::string ReadReplyId(tMsgBase_Abs &base) {
    std::string id;
    if (base.StartText()) {
        while (!base.EndOfText()) {
            std::string line = base.GetLine(kMaxLine);
            if (FixFirstWord(line) == "\x01MSGID:") {
                id = FixRestAfterFirstWord(line);
                break;
            }
        }
    }
    base.StartText();
    return id;
}

void SiftFix(tRunTimeInfo &rti, const tFixKillWorkerFactory &makeKill) {
    std::unique_ptr<tProcGuard> trace;
    if (rti.Procs) trace = std::make_unique<tProcGuard>(*rti.Procs, "SiftFix", true);
    if (!rti.Config || !rti.Config->MailAreaData || !rti.Lang) return;
    tConfiguration &config = *rti.Config;
    auto *areas = dynamic_cast<tMailAreas *>(config.MailAreaData->Areas.get());
    if (!areas || !areas->Net) return;
    const tMailArea &net = *areas->Net;
    tMsgBasePtr base;
    if (OpenAreaMsgBase(base, net.MsgBaseType, net.Path, mtNetMail, static_cast<uint16_t>(config.GetMainZone())) !=
        tAreaBaseOpened::Opened) {
        FixLog(rti, '!', rti.Lang->OpenError(net.Path, LastShareError != 0 ? LastShareError : 2));
        return;
    }
    tRequestScan(rti, *base, makeKill).Run();
    MsgBaseClose(base);
}

}  // namespace korvalin
