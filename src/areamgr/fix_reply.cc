/*
 * Writes the mail scripts that answer a fix request. WriteReplyScriptHeader has to succeed before
 * a body line is written, and CloseReplyScript ends the script; SendIncludeReply runs through all
 * of these steps itself. Failures reach the log only when the run has its language texts.
 */
#include "areamgr/fix_reply.h"

#include "areamgr/fix_log.h"
#include "config/mail_script_file.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"

namespace korvalin {

bool WriteReplyScriptHeader(tRunTimeInfo &rti, const tFixRequestState &request, tMailScriptFile &script) {
    if (!CreateMailScriptFile(script, rti)) {
        if (rti.Lang) FixLog(rti, '!', rti.Lang->CreateError(script.Name(), script.Error()));
        return false;
    }
    script.Directive("Area", NetmailAreaTag(rti, "Netmail"));
    script.LiteralDirective("FROMNAME", request.RobotName);
    script.Directive("FROMAKA", AddrToStr(request.ReplyFrom));
    script.LiteralDirective("TONAME", request.Link ? request.Link->NAME : request.FromName);
    script.Directive("TOAKA", AddrToStr(request.ReplyTo));
    if (!request.ReplyId.empty()) script.LiteralDirective("REPLY", request.ReplyId);
    return true;
}

void CloseReplyScript(tRunTimeInfo &rti, tMailScriptFile &script) {
    // Fetched before Close, so that the error text does not depend on what the script object holds
    // afterwards.
    std::string name = script.Name();
    int rc = script.Close();
    if (rc != 0 && rti.Lang) FixLog(rti, '!', rti.Lang->WriteError(name, rc));
}

void WithdrawScripts(tRunTimeInfo &rti, const std::vector<std::string> &scripts) {
    for (const std::string &name : scripts) {
        const int rc = DeleteFileRetry(name);
        // A script that is already gone counts as withdrawn. After another error the loop goes on,
        // so the remaining scripts are still tried.
        if (rc != 0 && rc != kDosFileNotFound && rti.Lang) FixLog(rti, '!', rti.Lang->DeleteError(name, rc));
    }
}

void SendIncludeReply(tRunTimeInfo &rti, const tFixRequestState &request, const std::string &fileName) {
    tMailScriptFile script;
    if (!WriteReplyScriptHeader(rti, request, script)) return;
    // Not written as a literal line, because posting has to expand this include.
    script.WriteLine("@include(" + fileName + ")");
    CloseReplyScript(rti, script);
}

void WriteReplyLines(tRunTimeInfo &rti, tMailScriptFile &script, const tReplyLines &lines) {
    for (const tReplyLine &line : lines) {
        script.LiteralLine(line.Text);
        // Logged is true by default, so the marker is also recognised by its text.
        if (line.Logged && line.Text != kSubjectEchoMarker) FixLog(rti, '#', line.Text);
    }
}

}  // namespace korvalin
