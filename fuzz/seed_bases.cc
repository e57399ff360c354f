// Writes the seed inputs of the message-base targets: a base of each kind made by our own driver
// (three messages posted the way the posting writes them: kludges, a long wrapped paragraph, a
// received request, one file attach; one deleted), its files joined with separator lines in the
// order the target reads them. Run it once after a format change:
//   build-fuzz/fuzz/seed_bases fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "msg_base_walk.h"
#include "msgbase/msg_base_factory.h"
#include "scratch.h"

using namespace korvalin;
using namespace korvalin::fuzz;

namespace {

// Puts one message into the base. The lock is held from StartNewMessage to WriteMessage, and what
// is set in between belongs to that message; sender, addresses, date and body are the same each
// time, so the seeds differ only by the arguments.
void Post(tMsgBase_Abs &base, const std::string &to, const std::string &subject, bool received, bool attach) {
    base.LockBase();
    base.StartNewMessage();
    base.SetToName(to);
    base.SetFromName("Anton Alt");
    base.SetSubject(subject);
    base.SetOrigAddr({2, 240, 100, 0});
    base.SetDestAddr({2, 240, 5000, 0});
    base.SetDate("05.Mar 2024  14:30:00");
    base.SetPrivate(true);
    base.SetReceived(received);
    base.SetFileAttach(attach);
    base.AppendKludge("MSGID: 2:240/100 0000aaaa");
    base.AppendKludge("PID: Korvalin");
    base.AppendLine("+FIDO.CHAT");
    base.AppendLine("%QUERY");
    // The line is 17 + 120 + 23 = 160 characters, and its middle is one 120-letter word, so a
    // narrower wrap finds no blank to break at there.
    base.AppendLine(std::string("A long paragraph ") + std::string(120, 'w') + " that the reader wraps.");
    base.AppendLine("--- ");
    base.AppendLine(" * Origin: somewhere (2:240/100)");
    base.WriteMessage();
    base.UnlockBase();
}

void MakeSeed(const std::string &corpus, const std::string &target, const tBaseLayout &layout) {
    tScratchRun scratch;
    std::string id = layout.Id;
    // The Id must contain @ROOT@, 6 characters long: without it find returns npos and replace
    // throws std::out_of_range.
    id.replace(id.find("@ROOT@"), 6, scratch->Root());
    tMsgBasePtr base;
    if (!MsgBaseOpenOrCreate(base, id, 0, 0)) {
        std::fprintf(stderr, "%s: no base\n", target.c_str());
        return;
    }
    base->SetMailType(layout.Kind);
    Post(*base, "Areafix", "SECRET -Q", false, false);
    Post(*base, "Sysop", "Hello", true, false);
    Post(*base, "Areafix", "nodelist.zip files.bbs", false, true);
    Post(*base, "Gone", "deleted", false, false);
    if (base->SeekFirst(0, false)) {
        while (base->SeekNext()) {
        }
    }
    // Four messages were posted and the highest number goes, which is why the msg layout in main
    // lists 1.msg to 3.msg only.
    base->DeleteMessage(base->GetHighMsgNum());
    MsgBaseClose(base);

    // The files are read after the close, so the seed does not depend on anything an open base may
    // still hold back. Separators stand between parts only: five files give four.
    std::string seed;
    for (std::size_t i = 0; i < layout.Files.size(); ++i) {
        if (i > 0) seed += kPartSeparator;
        seed += scratch->Read(layout.Files[i]);
    }
    std::filesystem::create_directories(corpus + "/" + target);
    std::ofstream(corpus + "/" + target + "/posted", std::ios::binary) << seed;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-directory\n", argv[0]);
        return 2;
    }
    const std::string corpus = std::filesystem::absolute(argv[1]).string();
    // Parts are matched by position, not by name: the msg target calls its third file 5.msg, so
    // what is read here from 3.msg becomes the message after the gap.
    MakeSeed(corpus, "msg", {"F@ROOT@/netmail", {"netmail/1.msg", "netmail/2.msg", "netmail/3.msg"}, mtNetMail});
    MakeSeed(corpus, "squish", {"S@ROOT@/echo/base", {"echo/base.sqd", "echo/base.sqi", "echo/base.sql"}, mtEcho});
    MakeSeed(corpus, "jam",
             {"J@ROOT@/echo/base", {"echo/base.jhr", "echo/base.jdt", "echo/base.jdx", "echo/base.jlr"}, mtEcho});
    MakeSeed(corpus, "hudson",
             {"H001@ROOT@/hudson",
              {"hudson/MSGINFO.BBS", "hudson/MSGHDR.BBS", "hudson/MSGTXT.BBS", "hudson/MSGIDX.BBS", "hudson/MSGTOIDX.BBS"},
              mtEcho});
    MakeSeed(corpus, "ezycom",
             {"E0001@ROOT@/ezy",
              {"ezy/AREA1/MsgH001.BBS", "ezy/AREA1/MsgT001.BBS", "ezy/MsgFast.Bbs", "ezy/MsgExprt.Bbs", "ezy/MsgCount.Bbs"},
              mtEcho});
    return 0;
}
