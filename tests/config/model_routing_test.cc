// Routing files: the top level, GROUP blocks, area ids and lookups, the special mail areas, and
// that a written file reads back and writes to the same bytes.

#include <gtest/gtest.h>

#include "config/area_forward.h"
#include "config/fix_change.h"
#include "foundation/fatal_end.h"
#include "model_test_env.h"

namespace korvalin::test {
namespace {

// Tests feed configuration text to a ModelSystem with Put, let Load build the model, and then
// check the model, the log or the files that WriteBack leaves in Work. Put has to come before
// Load, and Load before WriteBack. RoundTrip wraps that sequence and runs it a second time on its
// own output; the last test goes without Load and wires the model by hand to see a state between
// reading and building. The user blocks below are shared, and their order counts: Uplink is the
// second block and is fetched as user 2.
const std::string kUsers = CrLf({"Name Link One", "AKA 2:100/1 2", "End", "Name Uplink", "AKA 2:50/1", "End"});

// Loads mailrout.cfg (and optionally filerout.cfg), writes back, and checks that a second run on
// the written files writes the same bytes.
std::string RoundTrip(ModelSystem &sys, const std::string &name) {
    sys.Load();
    sys.WriteBack();
    std::string first = ReadAll(sys.Work(name));
    ModelSystem again("again");
    // All three files go into the second run, not only the one compared, so that it starts from
    // the same users and areas. A file that the first run did not write is skipped.
    for (const auto &f : {"users.cfg", "mailrout.cfg", "filerout.cfg"}) {
        if (fs::exists(sys.Work(f))) again.Put(f, ReadAll(sys.Work(f)));
    }
    again.Load();
    again.WriteBack();
    EXPECT_EQ(ReadAll(again.Work(name)), first) << "second run differs";
    return first;
}

// In is the mailrout.cfg given to the run, Out the exact bytes expected in Work after one run.
struct FileCase {
    std::string Name;
    std::string In;
    std::string Out;
};

TEST(RoutingFile, TopLevelAndGroupBlocks) {
    // The expected text is a normal form: keywords get one spelling, a mail path gains a leading
    // F, and special areas move to the top as bad, dupe, net. Lines that cannot be used come back
    // as comments instead of vanishing, which also keeps the second run stable: ";Ungueltig: FOO
    // C:\FOO" is then read as a plain comment and written unchanged. Inside a group the order is
    // comments, star lines, areas by tag. "*DefaultZone 2 x" shows both effects: zone 2 gets no
    // line of its own, the surplus x survives in a comment.
    const FileCase cases[] = {
        {"special lines first",
         CrLf({"; routing", "GROUP Echo", "FOO /msg/foo", "ENDGROUP", "NETAREA NETMAIL /msg/net", ""}),
         CrLf({"NetArea NETMAIL F/msg/net", "; routing", "Group Echo", "FOO F/msg/foo", "EndGroup", ""})},
        {"not implemented and invalid lines",
         CrLf({"NETAREA NETMAIL /msg/net", "EchoArea FOO C:\\MSG\\FOO", "FOO C:\\FOO", "   "}),
         CrLf({"NetArea NETMAIL F/msg/net", ";noch nicht implementiert: EchoArea FOO C:\\MSG\\FOO",
               ";Ungueltig: FOO C:\\FOO", ";   "})},
        {"second NETAREA wins, the first is kept as a comment",
         CrLf({"NETAREA OLD /msg/old", "NETAREA NETMAIL /msg/net"}),
         CrLf({"NetArea NETMAIL F/msg/net", ";Ungueltig: NETAREA OLD /msg/old"})},
        {"a special area keeps the own address or zone its line names",
         CrLf({"NETAREA NETMAIL /msg/net -P1:1/1", "BADAREA BAD /msg/bad -Z1"}),
         CrLf({"BadArea BAD F/msg/bad -Z1", "NetArea NETMAIL F/msg/net -p1:1/1"})},
        {"bad, dupe and net in that order",
         CrLf({"NETAREA NETMAIL /msg/net", "DUPEAREA DUPES /msg/dupe", "BADAREA BAD /msg/bad"}),
         CrLf({"BadArea BAD F/msg/bad", "DupeArea DUPES F/msg/dupe", "NetArea NETMAIL F/msg/net"})},
        {"group header with description and comment",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo \"Echomail Deutschland\" ;regional", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo \"Echomail Deutschland\" ;regional", "EndGroup"})},
        {"a quote after the comment is part of the comment",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo ;no \"desc\"", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo ;no \"desc\"", "EndGroup"})},
        {"a semicolon inside the description",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo \"a;b\" ;c", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo \"a;b\" ;c", "EndGroup"})},
        {"star lines, comments first, areas sorted",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "ZED /msg/zed", "*DefaultZone 2 x", "; note",
               "ALPHA /msg/alpha", "*Foo bar ;note", "", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", "; note", ";note", "",
               ";Ungueltige Zusatzeintraege fuer *DefaultZone: x", ";Ungueltig: *Foo bar", "ALPHA F/msg/alpha",
               "ZED F/msg/zed", "EndGroup"})},
        {"other default zone, templates",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Net1", "*DefaultZone 1", "*AutoAdd b* /msg/b 1:10/1",
               "*AutoAdd A* /msg/a", "ONE /msg/one", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Net1", "*DefaultZone 1", "*AutoAdd A* F/msg/a",
               "*AutoAdd b* F/msg/b 1:10/1", "ONE F/msg/one", "EndGroup"})},
        {"a bad default zone keeps the main zone and the line",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "*DefaultZone x", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", ";Ungueltig: *DefaultZone x", "EndGroup"})},
        {"a block without ENDGROUP",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "FOO /msg/foo"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", "FOO F/msg/foo", "EndGroup"})},
        {"a GROUP line closes the open group",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP One", "FOO /msg/foo", "GROUP Two", "BAR /msg/bar", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group One", "FOO F/msg/foo", "EndGroup", "Group Two",
               "BAR F/msg/bar", "EndGroup"})},
        {"a tag the kind has already is kept as a comment",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP One", "FOO /msg/foo", "ENDGROUP ;one", "GROUP Two",
               "foo /msg/x", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group One", "FOO F/msg/foo", "EndGroup ;one", "Group Two",
               ";Ungueltig: FOO /msg/x", "EndGroup"})},
        {"forwarding lists, also of an unknown uplink",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "*ForwardingList /l/a.lst 2:50/1 ;main uplink",
               "*ForwardingList /l/b.lst 2:99/9 spare", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", "*ForwardingList /l/a.lst 2:50/1 ;main uplink",
               "*ForwardingList /l/b.lst 2:99/9 ;spare", "EndGroup"})},
        {"an invalid line inside a group",
         CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "#what", "ENDGROUP"}),
         CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", ";Ungueltig: #what", "EndGroup"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh system for each case, so no area, group or comment of one case can turn up in
        // the next.
        ModelSystem sys("routing");
        // These users include 2:50/1 but not 2:99/9, which gives the forwarding list case one
        // known and one unknown uplink.
        sys.Put("users.cfg", kUsers);
        sys.Put("mailrout.cfg", c.In);
        EXPECT_EQ(RoundTrip(sys, "mailrout.cfg"), c.Out);
    }
}

TEST(RoutingFile, GroupLineInsideGroupIsLogged) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP One", "GROUP Two", "ENDGROUP"}));
    sys.Load();
    // The missing end is logged, but the second GROUP line still opens its own group, hence the
    // count of 2.
    EXPECT_TRUE(sys.Logged("EndGroup fehlt"));
    EXPECT_EQ(sys.MailData->Groups->Count(), 2);
}

TEST(RoutingFile, FileRoutingFileTreatsSpecialWordsAsInvalid) {
    ModelSystem sys;
    // Needed although filerout.cfg is what is tested: Load ends the run when no net area is
    // configured.
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
    sys.Put("filerout.cfg", CrLf({"NETAREA X /y", "GROUP Files", "*NoAnnounce", "*AnnounceSubject Neu hier",
                                  "TOOLS /files/tools 2:100/1", "ENDGROUP"}));
    sys.Put("users.cfg", kUsers);
    // Unlike mail paths, the path of a file area is written without the leading F.
    EXPECT_EQ(RoundTrip(sys, "filerout.cfg"),
              CrLf({";Ungueltig: NETAREA X /y", "Group Files", "*NoAnnounce", "*AnnounceSubject Neu hier",
                    "TOOLS /files/tools 2:100/1", "EndGroup"}));
}

// Ids follow the order of the lines in the file, across groups, and ordinary areas start at 4 even
// if fewer than three special areas exist. So ZED is 4 and ALPHA 5, although ALPHA sorts first,
// and MID in the next group is 6.
TEST(RoutingFile, AreaIdsAndLookups) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "DUPEAREA DUPES /msg/dupe", "GROUP B", "ZED /z",
                                  "ALPHA /a", "ENDGROUP", "GROUP A", "MID /m", "ENDGROUP"}));
    sys.Put("filerout.cfg", CrLf({"GROUP F", "ONE /1", "TWO /2", "THREE /3", "ENDGROUP"}));
    sys.Load();
    tAreas &mail = *sys.MailData->Areas;
    EXPECT_EQ(mail.GetAreaId("zed"), 4);
    EXPECT_EQ(mail.GetAreaId("ALPHA"), 5);
    EXPECT_EQ(mail.GetAreaId("MID"), 6);
    // The Find methods return whether they succeeded and leave the area found in Current, which is
    // why each use of Current follows an assertion or check of the find.
    ASSERT_TRUE(mail.FindById(1));
    EXPECT_EQ(mail.Current->Tag, "NETMAIL");
    ASSERT_TRUE(mail.FindById(2));  // without BADAREA the dupe area takes 2
    EXPECT_EQ(mail.Current->Tag, "DUPES");
    EXPECT_TRUE(mail.FindByTag("alpha"));
    // Groups are numbered from 1 in file order too: ALPHA belongs to group B, which comes first in
    // the file.
    EXPECT_EQ(mail.Current->GetGroup(), 1);
    EXPECT_FALSE(mail.FindByTag("nothing"));
    // A failed find clears Current instead of leaving the previous area there, so Current must not
    // be dereferenced after one.
    EXPECT_EQ(mail.Current, nullptr);
    std::vector<std::string> sorted;
    // The sorted walk also moves Current. It passes over the special areas: NETMAIL and DUPES are
    // not in the result.
    for (bool ok = mail.FirstSorted(); ok; ok = mail.NextSorted()) sorted.push_back(mail.Current->Tag);
    EXPECT_EQ(sorted, (std::vector<std::string>{"ALPHA", "MID", "ZED"}));
    // A new area gets the highest id of its kind plus one.
    tAreaGroup *g = sys.FileData->Groups->Get(1);
    tArea *created = g->NewArea("FOUR");
    ASSERT_NE(created, nullptr);
    // ONE, TWO and THREE hold 4 to 6, so the new area gets 7.
    EXPECT_EQ(created->Id, 7);
    EXPECT_EQ(created->GetGroup(), 1);
    // Tags are compared without regard to case, so "four" is a duplicate and no area is created.
    EXPECT_EQ(g->NewArea("four"), nullptr);
    EXPECT_EQ(sys.FileData->Areas->GetAreaId("FOUR"), 7);
}

TEST(RoutingFile, RenamedAreaIsFoundUnderItsNewTagOnly) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP B", "ZED /z", "ALPHA /a", "DELETED.ALPHA /d",
                                  "ENDGROUP"}));
    sys.Load();
    tAreas &mail = *sys.MailData->Areas;
    ASSERT_TRUE(mail.FindByTag("ZED"));
    tArea *zed = mail.Current;
    // Renaming must move the lookup entry along with the tag. The checks below want the old tag
    // gone, the new one leading to the same object, and the sorted walk showing the new name.
    EXPECT_TRUE(mail.RenameArea(zed, "DELETED.ZED"));
    EXPECT_FALSE(mail.FindByTag("ZED"));
    ASSERT_TRUE(mail.FindByTag("deleted.zed"));
    EXPECT_EQ(mail.Current, zed);
    std::vector<std::string> sorted;
    for (bool ok = mail.FirstSorted(); ok; ok = mail.NextSorted()) sorted.push_back(mail.Current->Tag);
    EXPECT_EQ(sorted, (std::vector<std::string>{"ALPHA", "DELETED.ALPHA", "DELETED.ZED"}));
    // A tag taken already stays with the area that has it.
    ASSERT_TRUE(mail.FindByTag("ALPHA"));
    tArea *alpha = mail.Current;
    EXPECT_FALSE(mail.RenameArea(alpha, "DELETED.ALPHA"));
    // The false result concerns the lookup only: the area's own Tag has changed all the same. The
    // lookup entry of DELETED.ALPHA still leads to its first holder and the one for ALPHA is gone,
    // so this area can no longer be found by either tag.
    EXPECT_EQ(alpha->Tag, "DELETED.ALPHA");
    ASSERT_TRUE(mail.FindByTag("DELETED.ALPHA"));
    EXPECT_NE(mail.Current, alpha);
    EXPECT_FALSE(mail.FindByTag("ALPHA"));
}

TEST(RoutingFile, NoNetAreaEndsTheRun) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", CrLf({"GROUP Echo", "FOO /f", "ENDGROUP"}));
    try {
        // The fatal end arrives as an exception out of Load, so the test can check the exit code
        // and then the log.
        sys.Load();
        FAIL() << "no fatal end";
    } catch (const tFatalEnd &e) {
        EXPECT_EQ(e.ExitCode, 100);
    }
    EXPECT_TRUE(sys.Logged("!Keine Netmailarea konfiguriert"));
    // The run stopped before any write, so no routing file lies in Work that could replace the
    // configured one.
    EXPECT_FALSE(fs::exists(sys.Work("mailrout.cfg")));
}

TEST(RoutingFile, MissingUsersFileKeepsLinksAndRefusesCopyBack) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "FOO /f 2:100/1 2 R3", "ENDGROUP"}));
    sys.Load();
    sys.WriteBack();
    // Short addresses are completed from the one before them: after 2:100/1, "2" becomes 2:100/2
    // and "R3" becomes R2:100/3, the flag staying in front. The links survive although no user is
    // known for them.
    EXPECT_EQ(ReadAll(sys.Work("mailrout.cfg")),
              CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", "FOO F/f 2:100/1 2:100/2 R2:100/3", "EndGroup"}));
    std::string reason;
    // The file was written, yet copying is refused, and the reason has to name users.cfg as the
    // cause.
    EXPECT_FALSE(MayCopyRouteFile(sys.Status, "mailrout.cfg", reason));
    EXPECT_NE(reason.find("users.cfg"), std::string::npos);
}

TEST(RoutingFile, CopyBackOnlyAfterACompleteWrite) {
    ModelSystem sys;
    sys.Put("users.cfg", kUsers);
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
    sys.Load();
    std::string reason;
    // After Load alone nothing has been written, so there is nothing to copy yet.
    EXPECT_FALSE(MayCopyRouteFile(sys.Status, "mailrout.cfg", reason));
    sys.WriteBack();
    EXPECT_TRUE(MayCopyRouteFile(sys.Status, "mailrout.cfg", reason));
    // filerout.cfg was never put there; a routing file that does not exist does not block the
    // copy.
    EXPECT_TRUE(MayCopyRouteFile(sys.Status, "filerout.cfg", reason));
    // A Work directory that cannot take the file: nothing to copy back.
    ModelSystem broken("broken");
    broken.Put("users.cfg", kUsers);
    broken.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
    // The parent directory "missing" is not created, so the write into it fails.
    broken.Env.WorkDir = (broken.Root / "missing" / "work").string();
    broken.Load();
    broken.WriteBack();
    EXPECT_FALSE(MayCopyRouteFile(broken.Status, "mailrout.cfg", reason));
}

TEST(RoutingFile, ForwardingListsOfferAreas) {
    ModelSystem sys;
    sys.Put("users.cfg", kUsers);
    // A semicolon in the first column makes a comment. After leading blanks it does not: "  ;x"
    // offers an area with the tag ";x", as the checks below expect.
    WriteAll(sys.Root / "a.lst", CrLf({"NEWECHO Ein neues Echo", "; skipped", "  ;x", "OLD alt"}));
    WriteAll(sys.Root / "b.lst", CrLf({"NEWECHO zweite Liste", "OTHER anderes"}));
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo",
                                  "*ForwardingList " + (sys.Root / "a.lst").string() + " 2:50/1",
                                  "*ForwardingList " + (sys.Root / "b.lst").string() + " 2:100/1", "ENDGROUP"}));
    sys.Load();
    tAreaForward &fw = *sys.MailData->Areas->Forward;
    ASSERT_TRUE(fw.IsListed("newecho"));
    // Both lists offer NEWECHO. The first list wins, so description and uplink come from a.lst and
    // not from b.lst.
    const tOfferedArea *o = fw.Offered("NEWECHO");
    EXPECT_EQ(o->Description, "Ein neues Echo");
    EXPECT_EQ(o->UplinkId, sys.Id("2:50/1"));
    EXPECT_EQ(o->Group, 1);
    EXPECT_TRUE(fw.IsListed(";x"));
    EXPECT_TRUE(fw.IsListed("OTHER"));
    EXPECT_FALSE(fw.IsListed("NONE"));
    std::vector<std::string> offered;
    fw.ForEachOfferedArea(1, [&offered](tAreaDataInfo &, const std::string &tag, const std::string &) {
        offered.push_back(tag);
    });
    // The order is that of the lists and their lines, not alphabetical, and NEWECHO appears once
    // although two lists have it.
    EXPECT_EQ(offered, (std::vector<std::string>{"NEWECHO", ";x", "OLD", "OTHER"}));

    // Requesting an offered tag creates the area, links the uplink and asks it for the area once.
    tArea *area = fw.RequestArea("newecho");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Tag, "NEWECHO");
    EXPECT_EQ(area->GetGroup(), 1);
    EXPECT_EQ(area->GetDescription(), "Ein neues Echo");
    EXPECT_EQ(area->GetLinkState(sys.Id("2:50/1")), 0x83);
    EXPECT_EQ(area->Path, "/msg/5c2b5bc4");  // the CRC-32 name style of [NewMailAreaSettings]
    // A second request returns the existing area and queues nothing more, which the single request
    // checked below confirms.
    EXPECT_EQ(fw.RequestArea("NEWECHO"), area);
    tFixChange &fix = *sys.MailData->FixChange;
    ASSERT_EQ(fix.Queues.size(), 1u);
    EXPECT_EQ(fix.Queues[0].UplinkId, sys.Id("2:50/1"));
    ASSERT_EQ(fix.Queues[0].Requests.size(), 1u);
    // Send turns this kind of request into the "+NEWECHO" line checked further down.
    EXPECT_EQ(fix.Queues[0].Requests[0].Kind, 1);
    EXPECT_EQ(fix.Queues[0].Requests[0].Text, "NEWECHO");
    EXPECT_EQ(fw.RequestArea("NONE"), nullptr);

    // The queued requests become one mail per uplink; an uplink without a link block gets the sysop.
    sys.Env.SysopName = "Sys Op";
    // This joins the queue that 2:50/1 already has, so it ends up in the same mail. Only the first
    // word counts as the tag: the mail says "-OLD.ECHO" without "extra".
    fix.QueueRemove(sys.Id("2:50/1"), "OLD.ECHO extra");
    fix.QueueHashLine(sys.Id("2:100/1"), "GONE", "DELETED.GONE");
    // User 2 is the Uplink block of kUsers; its PWD becomes the subject of the mail to 2:50/1.
    sys.Users->Get(2)->PWD = "uppwd";
    std::vector<std::vector<std::string>> mails;
    fix.Send([&mails](const std::vector<std::string> &lines) { mails.push_back(lines); });
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0], (std::vector<std::string>{"$AREA NETMAIL", "$TOAKA 2:50/1", "$SUBJECT uppwd",
                                                  "$TONAME Areafix", "+NEWECHO", "-OLD.ECHO"}));
    EXPECT_EQ(mails[1][3], "$TONAME Areafix");
    EXPECT_EQ(mails[1].back(), "#GONE DELETED.GONE");
    // Send empties the queues, so a second call would not ask again.
    EXPECT_TRUE(fix.Queues.empty());
    tFixChange other(sys.Env, "Filefix");
    // 3:3/3 is in no user block. Its mail therefore has no $SUBJECT line and goes to the sysop's
    // name instead of "Filefix".
    sys.AKAs.Add("3:3/3");
    other.QueueAdd(sys.Id("3:3/3"), "X");
    other.Send([&mails](const std::vector<std::string> &lines) { mails.push_back(lines); });
    EXPECT_EQ(mails[2], (std::vector<std::string>{"$AREA NETMAIL", "$TOAKA 3:3/3", "$TONAME Sys Op", "+X"}));
}

}  // namespace
}  // namespace korvalin::test

namespace korvalin::test {
namespace {

TEST(RoutingFile, DropUplinkKeepsOneUplinkPerArea) {
    ModelSystem sys;
    sys.Put("users.cfg", kUsers);
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "BOTH /b U2:50/1 U2:100/1",
                                  "ONE /o U2:100/1", "ENDGROUP"}));
    sys.Load();
    int32_t keep = sys.Id("2:50/1"), drop = sys.Id("2:100/1");
    // The first address is the uplink to keep, the second the one to drop. BOTH has the two of
    // them and loses 2:100/1; ONE has only 2:100/1 and keeps it, since it would otherwise be left
    // without an uplink.
    sys.MailData->Groups->Get(1)->DropUplink(keep, drop);
    EXPECT_EQ(sys.Mail("BOTH")->GetLinkState(drop), 0);
    EXPECT_NE(sys.Mail("BOTH")->GetLinkState(keep), 0);
    EXPECT_NE(sys.Mail("ONE")->GetLinkState(drop), 0);
    const tFixChange &fix = *sys.MailData->FixChange;
    // Only the link really removed is reported: one queue, addressed to the dropped uplink, with
    // BOTH in it. ONE queues nothing.
    ASSERT_EQ(fix.Queues.size(), 1u);
    EXPECT_EQ(fix.Queues[0].UplinkId, drop);
    EXPECT_EQ(fix.Queues[0].Requests[0].Kind, 0);
    EXPECT_EQ(fix.Queues[0].Requests[0].Text, "BOTH");
}

}  // namespace
}  // namespace korvalin::test

namespace korvalin::test {
namespace {

TEST(RoutingFile, TagsAreKnownBeforeTheAreasExist) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "FOO /f", "BAR /b", "ENDGROUP"}));
    tOwnAKAs own(sys.Env);
    sys.Env.OwnAKAs = &own;
    own.ParseAddressLine("2:240/1");
    tMailAreaDataInfo mail(sys.Env);
    sys.Env.MailData = &mail;
    // Reading alone already gives each tag its id, 4 and 5 here, while an unknown tag yields 0.
    // Init2 comes afterwards and must not change these ids.
    mail.ReadRouteFile(sys.Config("mailrout.cfg").string());
    EXPECT_EQ(mail.Areas->GetAreaId("foo"), 4);
    EXPECT_EQ(mail.Areas->GetAreaId("BAR"), 5);
    EXPECT_EQ(mail.Areas->GetAreaId("NONE"), 0);
    mail.Areas->Init2();
    EXPECT_EQ(mail.Areas->GetAreaId("bar"), 5);
    tMailArea extra(sys.Env, mail, "FOO");
    // FOO is taken, so the area is refused and remains a plain local of this test.
    EXPECT_FALSE(mail.Areas->AddArea(&extra));
    // own and mail are locals declared after sys and are destroyed before it, so Env must not keep
    // pointers to them. The checks above are all EXPECT, which lets a failing test still reach
    // these lines.
    sys.Env.OwnAKAs = nullptr;
    sys.Env.MailData = nullptr;
}

}  // namespace
}  // namespace korvalin::test
