#pragma once
// One announcement in the mail areas that an announcement setting names: the lines are collected
// first, and the mails (one mail script per target area) are written when the announcer is done.

#include <exception>
#include <string>
#include <vector>

namespace korvalin {

class tRunTimeInfo;
class tAnnounceData;

class tCreateAnnounceMail {
public:
    tCreateAnnounceMail(tRunTimeInfo &owner, tAnnounceData &settings) : Owner(owner), Settings(settings) {}
    // Writes the mails unless Destroy did already, or unless an error is unwinding through it.
    ~tCreateAnnounceMail();
    tCreateAnnounceMail(const tCreateAnnounceMail &) = delete;
    tCreateAnnounceMail &operator=(const tCreateAnnounceMail &) = delete;

    // A body line as the script should read it: operator text, or outside text already framed
    // as literal (MarkLiteral).
    void AddLine(const std::string &text) { Lines.push_back(text); }
    // Writes one mail script per target mail area, only when a line was added; once.
    void Destroy();

    tRunTimeInfo &Owner;
    tAnnounceData &Settings;
    std::vector<std::string> Lines;

private:
    bool Done = false;
    int UncaughtAtCreate = std::uncaught_exceptions();
};

}  // namespace korvalin
