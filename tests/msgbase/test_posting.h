#pragma once
// Posting and reading back through the message-base interface, as the posting of mail scripts and
// the rescans do; shared by the tests of the Hudson and the Ezycom-layout drivers (the JAM tests
// read back with it too).

#include <string>

#include "msgbase/msg_base_abs.h"

namespace korvalin {

struct tTestPost {
    std::string To = "Sysop";
    std::string From = "Korvalin";
    std::string Subject = "Hello";
    std::string Text = "Line one\r";
    TFTNAddr Orig{2, 240, 5000, 0};
    TFTNAddr Dest{2, 240, 1, 0};
    std::string Date = "05.Mar 2024  14:30:00";
    bool Pending = false;
    bool Received = false;
};

inline int32_t PostTestMessage(tMsgBase_Abs &base, const tTestPost &p) {
    base.StartNewMessage();
    base.SetToName(p.To);
    base.SetFromName(p.From);
    base.SetSubject(p.Subject);
    base.SetOrigAddr(p.Orig);
    base.SetDestAddr(p.Dest);
    base.SetDate(p.Date);
    base.SetPendingExport(p.Pending);
    if (p.Received) base.SetReceived(true);
    base.AppendString(p.Text);
    return base.WriteMessage();
}

inline tTestPost TestPostTo(const std::string &to) {
    tTestPost p;
    p.To = to;
    return p;
}

// The whole text of the current message as the line reader gives it, lines joined by "|".
inline std::string TestLines(tMsgBase_Abs &base) {
    std::string all;
    if (!base.StartText()) return "<no text>";
    while (!base.EndOfText()) all += base.GetLine(79) + "|";
    return all;
}

}  // namespace korvalin
