/*
 * Turns the parts of one input into the files of a message base and drives its driver through a
 * fixed sequence. WalkBaseOfInput opens the base, ReadAll steps through it and hands each message
 * to ReadMessage, and Append adds one more before the second walk. What the getters return is
 * dropped, because making the calls is the point.
 */
#include "msg_base_walk.h"

#include "msgbase/msg_base_factory.h"
#include "scratch.h"

namespace korvalin::fuzz {

namespace {

void ReadMessage(tMsgBase_Abs &base) {
    if (!base.ReadHeader()) return;
    base.GetSubject();
    base.GetFromName();
    base.GetToName();
    TFTNAddr addr;
    base.GetOrigAddr(addr);
    base.GetDestAddr(addr);
    base.GetDate();
    base.GetDateArrived();
    base.GetReplyTo();
    base.GetFirstReply();
    base.GetNextSiblingReply();
    base.GetCost();
    base.GetCurrentMsgNum();
    base.IsDeleted();
    base.IsPrivate();
    base.IsReceived();
    base.IsLocal();
    base.IsPendingExport();
    base.IsSent();
    base.IsKillSent();
    base.IsCrash();
    base.IsHold();
    base.IsInTransit();
    base.IsAuditRequest();
    base.IsReceiptRequest();
    base.IsReturnReceipt();
    // Each call yields the next name, and the first empty one ends the loop, so the body has
    // nothing to do.
    while (!base.GetNextAttachedFile().empty()) {
    }
    while (!base.GetNextRequestedFile().empty()) {
    }
    if (base.StartText()) {
        while (!base.EndOfText()) {
            base.GetLine(79);
            base.LastLineWrapped();
        }
    }
    // The loop above has used up the text, so it is started again for the second way of reading.
    if (base.StartText()) {
        while (!base.EndOfText()) base.GetLineSkipKludges(255);
    }
}

// Every message from the first on, as the rescans and the fix processor walk a base.
void ReadAll(tMsgBase_Abs &base, bool mark) {
    int marked = 0;
    for (bool more = base.SeekFirst(0, false); more; more = base.SeekNext()) {
        ReadMessage(base);
        // The count is tested before ReadHeader, so once two messages are marked the header is not
        // loaded a second time.
        if (mark && marked < 2 && base.ReadHeader() && !base.IsReceived()) {
            base.SetReceived(true);
            base.RewriteHeader();
            ++marked;
        }
    }
    base.GetMsgCount();
    base.GetHighMsgNum();
    base.GetLastRead(0);
}

void Append(tMsgBase_Abs &base) {
    base.LockBase();
    base.StartNewMessage();
    base.SetToName("Areafix");
    base.SetFromName("Sid Sysop");
    base.SetSubject("SECRET -L");
    base.SetOrigAddr({2, 240, 5000, 0});
    base.SetDestAddr({2, 240, 100, 0});
    base.SetPendingExport(true);
    base.SetPrivate(true);
    base.SetLocal(true);
    base.SetDate("05.Jan 2026  13:45:10");
    base.AppendKludge("MSGID: 2:240/5000 12345678");
    base.AppendLine("+FIDO.TEST");
    // Longer than both widths ReadMessage asks for (79 and 255), so the next walk meets a line
    // that fits neither.
    base.AppendLine(std::string(300, 'x'));
    base.AppendLine("--- Korvalin");
    base.WriteMessage();
    base.UnlockBase();
}

}  // namespace

void WalkBaseOfInput(const tBaseLayout &layout, const uint8_t *data, std::size_t size) {
    tScratchRun scratch;
    // Without a separator the first file gets the whole input and the others are written empty.
    const auto parts = SplitParts(data, size, layout.Files.size());
    for (std::size_t i = 0; i < layout.Files.size(); ++i) scratch->Write(layout.Files[i], parts[i]);
    std::string id = layout.Id;
    if (auto at = id.find("@ROOT@"); at != std::string::npos) id.replace(at, 6, scratch->Root());

    // Declared after scratch and so destroyed before it: on an early return the base is gone
    // before the start directory is entered again.
    tMsgBasePtr base;
    if (!MsgBaseOpen(base, id)) return;
    base->SetMailType(layout.Kind);
    base->SetDefaultZone(2);
    ReadAll(*base, true);
    // ReadAll has run past the last message, so the walk is positioned anew; an empty base skips
    // the deletion.
    if (base->SeekFirst(0, false)) base->DeleteMessage(base->GetMsgNum());
    Append(*base);
    base->SetLastRead(0, base->GetHighMsgNum());
    ReadAll(*base, false);
    MsgBaseClose(base);

    // The next run opens the base as this one left it.
    if (!MsgBaseOpen(base, id)) return;
    base->SetMailType(layout.Kind);
    ReadAll(*base, false);
    MsgBaseClose(base);
}

}  // namespace korvalin::fuzz
