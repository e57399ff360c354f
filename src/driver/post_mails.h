#pragma once
// Pre-Done's last step: every mail script of the Data directory is posted into the message base
// of its area (mail_script_poster.h). The Data directory is the current directory from here until
// "Done" changes back to the start directory.

#include <string>

namespace korvalin {

class tRunTimeInfo;
struct tRunData;

// Traced under "PostMails". Needs a complete configuration; without one nothing is posted.
void PostMails(tRunTimeInfo &runTimeInfo, tRunData &runData);

// One script, named relative to the Data directory; traced under "PostMessage". True when it was
// posted completely and moved out of the Data directory.
bool PostMessage(tRunTimeInfo &runTimeInfo, tRunData &runData, const std::string &fileName);

}  // namespace korvalin
