/*
 * Writes one part of a prepared script as a message of its base, and recognises parts that an
 * earlier run wrote. Both sides build the MSGID line with MsgIdKludge, so a change to its format
 * would leave parts already in a base unrecognised and not marked done.
 */
#include "driver/post_part_writer.h"

#include <map>
#include <utility>

#include "foundation/dates.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

std::string MsgIdKludge(const std::string &sender, uint32_t serial) {
    return std::string("\x01" "MSGID: ") + sender + " " + HexStr(serial, 8);
}

int32_t WritePostPart(tMsgBase_Abs &base, const tPostScript &p, int32_t part, uint32_t serial,
                      const tKvl_Lang &lang) {
    const int32_t parts = p.Plan.Parts;
    base.StartNewMessage();
    base.SetDestAddr(p.ToAddr);
    base.SetToName(p.ToName);
    base.SetOrigAddr(p.FromAddr);
    base.SetFromName(p.FromName);
    base.SetPendingExport(p.Echo);
    // Written here: a tosser exports only what is marked local and not yet sent.
    base.SetLocal(true);
    base.SetDate(PackedToDateTimeStr(PackedNow()));
    base.SetSubject(p.Plan.SubjectOf(part, p.Subject));
    base.AppendKludge(MsgIdKludge(p.Sender, serial));
    for (const std::string &kludge : p.Kludges) base.AppendKludge(kludge);
    if (parts > 1 && part > 1) {
        base.AppendLine(lang.ContinuedFromLastPage(part, parts));
        base.AppendLine("");
    }
    std::size_t from = p.Plan.Starts[static_cast<std::size_t>(part - 1)];
    std::size_t to = static_cast<std::size_t>(part) < p.Plan.Starts.size()
                         ? p.Plan.Starts[static_cast<std::size_t>(part)]
                         : p.Body.size();
    for (std::size_t i = from; i < to; ++i) base.AppendLine(p.Body[i]);
    if (parts > 1) {
        base.AppendLine("");
        base.AppendLine(lang.EndOfPart(part, parts));
    }
    // The tail closes every part, not just the last one.
    for (const std::string &line : p.Tail) base.AppendLine(line);
    return base.WriteMessage();
}

void FindPostedParts(tMsgBase_Abs &base, const std::vector<tPostScript *> &resumed) {
    // Each part is known by the MSGID it was written with.
    std::map<std::string, std::pair<tPostScript *, std::size_t>> wanted;
    // Part k + 1 carries the serial FirstSerial + k. With FirstSerial 16, three parts and only the
    // first done, serials 17 and 18 are looked for.
    for (tPostScript *p : resumed)
        for (int32_t k = 0; k < p->Journal.Parts; ++k)
            if (!p->Journal.Done[static_cast<std::size_t>(k)])
                wanted[MsgIdKludge(p->Journal.Sender, p->Journal.FirstSerial + static_cast<uint32_t>(k))] = {
                    p, static_cast<std::size_t>(k)};
    if (wanted.empty() || !base.SeekFirst(0, false)) return;
    do {
        // In a do loop, continue goes to the condition, so a message that cannot be read is passed
        // over and the search moves on to the next.
        if (!base.ReadHeader() || !base.StartText()) continue;
        while (!base.EndOfText()) {
            std::string line = base.GetLine(255);
            if (line.empty() || line[0] != '\x01') break;  // the kludges come first
            auto it = wanted.find(line);
            if (it != wanted.end()) it->second.first->Journal.Done[it->second.second] = true;
        }
    } while (base.SeekNext());
}

}  // namespace korvalin
