#pragma once
// The state of the fix request being answered, and the reply mail scripts built from it.
//
// Every reply-like script (the reply, the include replies, the list mails) starts with the same
// header: "$Area Netmail", the robot name as sender, the own address the request went to, the
// link's name (or the request's from-name) and address as recipient, and "$REPLY" with the
// request's MSGID when it had one. Whatever came with the request (robot name, from-name, MSGID,
// echoed lines) is written marked literal, so posting never expands it as a placeholder or include.

#include <string>
#include <vector>

#include "foundation/fido_address.h"

namespace korvalin {

class tRunTimeInfo;
class tMailScriptFile;
class tMsgBase_Abs;
class tUser;
struct tAKA;

struct tFixRequestState {
    tMsgBase_Abs *NetmailBase = nullptr;
    tUser *Link = nullptr;          // nil until the sender is identified
    TFTNAddr ReplyTo;               // the request's origin
    TFTNAddr ReplyFrom;             // the request's destination, an own address
    std::string RobotName;          // the request's to-name
    std::string FromName;           // the request's from-name
    std::string ReplyId;            // the request's MSGID, empty when none
    tAKA *SenderEntry = nullptr;    // registry entry of ReplyTo
};

// One answer line of a handler. Password lines and the subject marker go into the reply only.
struct tReplyLine {
    std::string Text;
    bool Logged = true;
};
using tReplyLines = std::vector<tReplyLine>;

// The marker line after each subject-command echo: written into the reply, never logged.
inline constexpr const char *kSubjectEchoMarker = "0x0y";

// Creates a new mail script and writes the reply header; false (nothing written, the failure
// logged) when the script could not be created.
bool WriteReplyScriptHeader(tRunTimeInfo &rti, const tFixRequestState &request, tMailScriptFile &script);
// Completes the script; a failure is logged. Either failure fails the tScriptGroup of the request,
// which then stays unanswered for the next run.
void CloseReplyScript(tRunTimeInfo &rti, tMailScriptFile &script);
// Deletes the scripts a step wrote before it failed (none is posted yet), so that nothing of the
// step goes out and the next run does it whole; a script that cannot be deleted is logged.
void WithdrawScripts(tRunTimeInfo &rti, const std::vector<std::string> &scripts);
// A whole reply whose body is the include of the operator's text file name.
void SendIncludeReply(tRunTimeInfo &rti, const tFixRequestState &request, const std::string &fileName);
// Writes answer lines into the reply (as literal text) and logs those meant for the log at '#'.
void WriteReplyLines(tRunTimeInfo &rti, tMailScriptFile &script, const tReplyLines &lines);

}  // namespace korvalin
