// Posting of mail scripts into *.MSG bases: header completion, kludges, tail, parts, the moving of
// the posted script, and what happens when a run fails or stops part-way.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/mail_script_journal.h"
#include "config/mail_script_literal.h"
#include "foundation/strings.h"
#include "post_mails_fixture.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

using testing_scripts::Addr;
using testing_scripts::PostFixture;
using testing_scripts::ReadBase;
using testing_scripts::tPostedMessage;

TEST_F(PostFixture, ANetmailScriptIsPostedWithItsHeaderKludgesAndTearLineAndMovedIntoWork) {
    Script("3c5a1f20.ml",
           "$AREA NETMAIL\r\n"
           "$TONAME Joe Point\r\n"
           "$TOAKA 2:5020/1.3\r\n"
           "$SUBJECT Antwort\r\n"
           "$REPLY 2:5020/1.3 0badcafe\r\n"
           "Hallo %VORNAME%,\r\n"
           "\r\n"
           "dein Passwort: %PASSWORD%\r\n"
           "\r\n\r\n");
    auto poster = MakePoster();
    // PostMessage handles one named script and returns whether it was posted. PostAll, used in
    // other tests, works through the scripts in the data directory.
    EXPECT_TRUE(poster->PostMessage("3c5a1f20.ml"));

    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    ASSERT_EQ(msgs.size(), 1u);
    const tPostedMessage &m = msgs[0];
    EXPECT_EQ(m.Subject, "Antwort");
    EXPECT_EQ(m.FromName, "Sid Sysop");  // no FROMNAME: the sysop
    EXPECT_EQ(m.ToName, "Joe Point");
    EXPECT_EQ(AddrToStr(m.FromAddr), "2:5020/99");  // the own address used towards the recipient
    EXPECT_EQ(AddrToStr(m.ToAddr), "2:5020/1.3");
    EXPECT_TRUE(m.Local);
    EXPECT_FALSE(m.Sent);
    // The *.MSG driver puts its own addressing kludges (INTL, TOPT) first.
    EXPECT_EQ(m.KludgesFrom("MSGID"), (std::vector<std::string>{"\x01MSGID: 2:5020/99 00001001",
                                                                 "\x01REPLY: 2:5020/1.3 0badcafe",
                                                                 "\x01PID: Korvalin/LNX v0.08.433a",
                                                                 "\x01" "CHRS: IBMPC 2"}));
    // Empty lines at the end go; a netmail gets the tear line and no origin.
    EXPECT_EQ(m.Text(), (std::vector<std::string>{"Hallo Joe,", "", "dein Passwort: joepw", "---"}));

    // The counter starts at 0x1000 and holds the last serial given, so the first message gets
    // 0x1001, the same number as in its MSGID.
    EXPECT_EQ(RunData.Created, 0x1001u);
    ASSERT_FALSE(Saved.empty());
    EXPECT_GE(Saved.front(), 0x1001u);  // the serial was on disk before the message was written
    EXPECT_FALSE(Dir.Exists("data/3c5a1f20.ml"));
    // The .mlp file is the journal of a script whose posting is under way. It must be gone once
    // the script is done.
    EXPECT_FALSE(Dir.Exists("data/3c5a1f20.mlp"));
    EXPECT_TRUE(Dir.Exists("work/3c5a1f20.ml"));
    EXPECT_TRUE(LoggedContains('D', "Poste Nachricht aus File 3c5a1f20.ml."));
    EXPECT_TRUE(LoggedContains('D', "NETMAIL: Sid Sysop --> Joe Point"));
}

TEST_F(PostFixture, AnEchomailScriptGetsTearAndOriginAndTheSenderOfTheArea) {
    Script("00000001.ml", "$AREA echo.test\r\n$FROMNAME Robot\r\n$SUBJECT Neu\r\nText\r\n");
    // The tag is written in another case than in the first script, yet both must reach the same
    // area. This text also brings its own tear line and origin, so neither is added a second time
    // and the $ORIGIN line has no effect on the result.
    Script("00000002.ml", "$AREA ECHO.TEST\r\n$ORIGIN Eigene Zeile\r\nText\r\n---\r\n * Origin: keep me (1:2/3)\r\n");
    auto poster = MakePoster();
    poster->PostAll();

    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("echo"));
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].ToName, "Sid Sysop");  // no recipient at all: the sysop
    EXPECT_EQ(AddrToStr(msgs[0].FromAddr), "2:5020/99");
    EXPECT_EQ(msgs[0].Text(), (std::vector<std::string>{"Text", "---", " * Origin: Korvalin Test BBS (2:5020/99)"}));
    EXPECT_EQ(msgs[1].Text(), (std::vector<std::string>{"Text", "---", " * Origin: keep me (1:2/3)"}));
    EXPECT_TRUE(msgs[0].Local);
    // Counts scripts, not messages. The two agree here because neither text is split.
    EXPECT_EQ(poster->PostedScripts, 2);
}

TEST_F(PostFixture, AScriptWithoutKnownAreaStaysInData) {
    Script("00000001.ml", "$TONAME Joe\r\nText\r\n");
    Script("00000002.ml", "$AREA NO.SUCH.AREA\r\nText\r\n");
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
    EXPECT_TRUE(Dir.Exists("data/00000002.ml"));
    // The two blanks are right: the first script has no $AREA line, so an empty tag stands between
    // them.
    EXPECT_TRUE(LoggedContains('!', "Area  nicht gefunden."));
    EXPECT_TRUE(LoggedContains('!', "Area NO.SUCH.AREA nicht gefunden."));
    // The area is looked up before a serial is taken, so a script that has to wait uses up no
    // numbers, however many runs it waits.
    EXPECT_EQ(RunData.Created, 0x1000u);
}

TEST_F(PostFixture, AMissingBaseIsCreated) {
    Script("00000001.ml", "$AREA BADMAIL\r\nText\r\n");
    auto poster = MakePoster();
    EXPECT_TRUE(poster->PostMessage("00000001.ml"));
    // A missing base is reported with '*' and posting goes on. A damaged one, tested further down,
    // is reported with '!' and stops the script.
    EXPECT_TRUE(LoggedContains('*', "Der Areapfad " + Dir.Path("bad") + " zur Area BADMAIL wurde nicht gefunden."));
    ASSERT_EQ(ReadBase(Dir.Path("bad")).size(), 1u);
}

TEST_F(PostFixture, ALongTextIsSplitIntoNumberedPartsWithTheirOwnSerials) {
    std::string script = "$AREA ECHO.TEST\r\n$TONAME All\r\n$SUBJECT Liste\r\n";
    // Ten lines of 70 bytes, ninety of 71 and 180 of 72 make 700 + 6390 + 12960 = 20050 bytes of
    // text.
    for (int i = 0; i < 280; ++i) script += "Zeile " + std::to_string(i) + " " + std::string(60, 'x') + "\r\n";
    Script("00000001.ml", script);  // about 20 kilobytes
    auto poster = MakePoster();
    EXPECT_TRUE(poster->PostMessage("00000001.ml"));

    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("echo"));
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].Subject, "Liste [1/2]");
    EXPECT_EQ(msgs[1].Subject, "Liste [2/2]");
    // Each part is a message of its own and takes its own serial, so one script moves the counter
    // from 0x1000 to 0x1002.
    EXPECT_EQ(msgs[0].Kludge("MSGID"), "2:5020/99 00001001");
    EXPECT_EQ(msgs[1].Kludge("MSGID"), "2:5020/99 00001002");
    EXPECT_EQ(RunData.Created, 0x1002u);

    std::vector<std::string> first = msgs[0].Text(), second = msgs[1].Text();
    EXPECT_EQ(first.front(), "Zeile 0 " + std::string(60, 'x'));
    EXPECT_EQ(second[0], " > Fortsetzung von letzter Seite");
    EXPECT_EQ(second[1], "");
    // Both parts end in the same five lines, which are checked by counting back from the end. The
    // size check comes first because n - 5 would wrap round for a shorter part.
    for (const auto *part : {&first, &second}) {
        std::size_t n = part->size();
        ASSERT_GE(n, 5u);
        EXPECT_EQ((*part)[n - 5], "");
        // Thirteen characters reach just up to the part number, which differs between the parts
        // and is checked after the loop.
        EXPECT_EQ((*part)[n - 4].substr(0, 13), " > Ende Teil ");
        EXPECT_EQ((*part)[n - 2], "---");
        EXPECT_EQ((*part)[n - 1], " * Origin: Korvalin Test BBS (2:5020/99)");
    }
    EXPECT_EQ(first[first.size() - 4], " > Ende Teil 1 von 2");
    EXPECT_EQ(second[second.size() - 4], " > Ende Teil 2 von 2");
    // Every body line reached exactly one part, in order.
    EXPECT_EQ(first.size() - 5 + second.size() - 7, 280u);
}

TEST_F(PostFixture, TheRecipientLinksMaximumSizeLimitsAPartAndZeroMeansNoLimit) {
    std::string body;
    for (int i = 0; i < 20; ++i) body += "Zeile " + std::to_string(i) + " " + std::string(40, 'y') + "\r\n";
    Script("00000001.ml", "$AREA NETMAIL\r\n$TONAME ann other\r\n$TOAKA 2:5020/2\r\n" + body);
    // Set before PostAll runs, so it holds for both scripts. Ann's mail is still split, which
    // shows that the link's own maximum counts even when the general one is off.
    Env.Values.MaxMsgSize = 0;
    Script("00000002.ml", "$AREA NETMAIL\r\n$TOAKA 2:5020/7\r\n" + body);
    auto poster = MakePoster();
    poster->PostAll();
    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    // The text is 10*50 + 10*51 = 1010 bytes, so at 600 bytes Ann gets two parts or more, and the
    // unsplit mail to the other address makes it at least three messages.
    ASSERT_GE(msgs.size(), 3u);  // Ann's 600 bytes: several parts; the sysop's copy: one
    // The script has no $SUBJECT, and an unsplit message gets no part number, so the subject stays
    // empty. Ann's subjects end in ']' because the number is added even to an empty one.
    EXPECT_EQ(msgs.back().Subject, "");
    EXPECT_EQ(msgs.front().Subject.back(), ']');
    EXPECT_EQ(msgs.back().ToName, "Sid Sysop");
}

TEST_F(PostFixture, PasswordOnlyForTheLinkThatOwnsTheRecipientAddress) {
    // Joe writes under Ann's name: he must not be sent Ann's password.
    Script("00000001.ml", "$AREA NETMAIL\r\n$TONAME Ann Other\r\n$TOAKA 2:5020/1.3\r\nx\r\npw=%PASSWORD%\r\n");
    // An address that belongs to no link gets no password at all.
    Script("00000002.ml", "$AREA NETMAIL\r\n$TONAME Ann Other\r\n$TOAKA 2:5020/77\r\nx\r\npw=%PASSWORD%\r\n");
    auto poster = MakePoster();
    poster->PostAll();
    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    ASSERT_EQ(msgs.size(), 2u);
    // The password follows the address, not the name: 2:5020/1.3 is Joe's, whatever $TONAME says.
    // Index 1 is the line after the "x".
    EXPECT_EQ(msgs[0].Text()[1], "pw=joepw");
    // With no link to take a value from, the macro loses its percent signs and its bare name
    // remains in the text.
    EXPECT_EQ(msgs[1].Text()[1], "pw=PASSWORD");
}

TEST_F(PostFixture, LiteralOutsideTextIsPostedExactlyAsWritten) {
    // The file exists and PATH is set below, so an include or a macro that was wrongly carried out
    // would leave its result in the message. Without them the test could pass for want of anything
    // to insert.
    Dir.Write("data/users.cfg", "NAME Joe Point\r\nPWD joepw\r\n");
    tFakePlatform fake;
    fake.Env["PATH"] = "/usr/bin";
    const std::string evil = "@INCLUDE(users.cfg) %PATH% %PASSWORD%";
    Script("00000001.ml", "$AREA NETMAIL\r\n$TONAME " + MarkLiteral("%PATH%") + "\r\n$TOAKA 2:5020/1.3\r\n$SUBJECT " +
                              MarkLiteral(evil) + "\r\nDeine Zeile:\r\n" + MarkLiteral(evil) + "\r\n");
    auto poster = MakePoster();
    EXPECT_TRUE(poster->PostMessage("00000001.ml"));
    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    ASSERT_EQ(msgs.size(), 1u);
    // The mark has to hold in header lines as well as in the body, and the mark itself must not
    // show up in the posted message.
    EXPECT_EQ(msgs[0].ToName, "%PATH%");
    EXPECT_EQ(msgs[0].Subject, evil);
    EXPECT_EQ(msgs[0].Text(), (std::vector<std::string>{"Deine Zeile:", evil, "---"}));
}

TEST_F(PostFixture, SerialsReachKorvalinDatAheadOfTheMessagesAndOnlyOncePerBlock) {
    for (int i = 1; i <= 3; ++i) Script("0000000" + std::to_string(i) + ".ml", "$AREA NETMAIL\r\nText\r\n");
    auto poster = MakePoster();
    poster->SerialBlock = 1;
    poster->PostAll();
    EXPECT_EQ(RunData.Created, 0x1003u);
    // Serials 0x1001 to 0x1003 are given out, yet there are two saves for three messages. Each
    // saved value is at least as high as the serials in use by then, so a run that dies may skip
    // numbers but cannot repeat one.
    ASSERT_EQ(Saved.size(), 2u);
    EXPECT_GE(Saved[0], 0x1001u);
    EXPECT_GE(Saved[1], 0x1003u);
}

TEST_F(PostFixture, NothingIsPostedWhenKorvalinDatCannotBeWritten) {
    Script("00000001.ml", "$AREA NETMAIL\r\nText\r\n");
    Script("00000002.ml", "$AREA NETMAIL\r\nText\r\n");
    // Makes the save fail. A message written with a serial that is not on disk could share it with
    // one of the next run, so no message may be written at all.
    CanSave = false;
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_TRUE(ReadBase(Dir.Path("netmail")).empty());
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
    EXPECT_TRUE(Dir.Exists("data/00000002.ml"));
    int reports = 0;
    for (const auto &[level, text] : Logged) reports += text.find("korvalin.dat") != std::string::npos ? 1 : 0;
    // Two scripts are waiting but the failure is reported once, so PostAll does not go through the
    // same error again for every script.
    EXPECT_EQ(reports, 1);
}

TEST_F(PostFixture, AfterAFailedPartTheNextRunWritesOnlyTheMissingParts) {
    std::string script = "$AREA NETMAIL\r\n$TONAME Ann Other\r\n$TOAKA 2:5020/2\r\n";
    for (int i = 0; i < 20; ++i) script += "Zeile " + std::to_string(i) + " " + std::string(40, 'z') + "\r\n";
    Script("00000001.ml", script);
    int parts = 0;
    {
        // The block bounds the life of the fake, so the second run below meets no planned failure.
        tFakePlatform fake;
        fake.Fail(tFakeOp::RenameNoReplace, "/2.msg", 101, 1);  // the second part cannot be stored
        auto poster = MakePoster();
        EXPECT_FALSE(poster->PostMessage("00000001.ml"));
        // Each part took one serial, the failed one included, so the distance from 0x1000 is the
        // number of parts: 0x1003 would mean three.
        parts = static_cast<int>(RunData.Created - 0x1000);
    }
    ASSERT_GE(parts, 3);
    EXPECT_TRUE(LoggedContains('!', "Beim Schreiben in die Area NETMAIL trat ein Fehler auf (rc=101)."));
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
    // The failure costs just the one part. Those after it are still written, which leaves a gap in
    // the middle and not at the end.
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), static_cast<std::size_t>(parts - 1));

    auto poster = MakePoster();
    EXPECT_TRUE(poster->PostMessage("00000001.ml"));
    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    ASSERT_EQ(msgs.size(), static_cast<std::size_t>(parts));
    std::vector<std::string> serials;
    for (const tPostedMessage &m : msgs) serials.push_back(m.Kludge("MSGID"));
    // The missing part is written last but keeps the serial it was given in the first run, so the
    // base is not in serial order. Sorting the strings works because the serials all have eight
    // digits.
    std::sort(serials.begin(), serials.end());
    for (int k = 0; k < parts; ++k) EXPECT_EQ(serials[k], "2:5020/99 " + HexStr(0x1001 + k, 8));
    EXPECT_EQ(RunData.Created, 0x1000u + static_cast<uint32_t>(parts));  // no serial given twice
    EXPECT_FALSE(Dir.Exists("data/00000001.mlp"));
}

TEST_F(PostFixture, ARunKilledAfterAPartWasWrittenDoesNotWriteItAgain) {
    std::string script = "$AREA NETMAIL\r\n$TONAME Ann Other\r\n$TOAKA 2:5020/2\r\n";
    for (int i = 0; i < 20; ++i) script += "Zeile " + std::to_string(i) + " " + std::string(40, 'k') + "\r\n";
    Script("00000001.ml", script);
    {
        tFakePlatform fake;
        // A failed part is the way to get a script and its journal left behind in data; the
        // journal is then altered by hand.
        fake.Fail(tFakeOp::RenameNoReplace, "/2.msg", 101, 1);
        MakePoster()->PostMessage("00000001.ml");
    }
    // As if the run had died right after the first part: the journal knows of no part yet.
    tPostJournal journal;
    ASSERT_TRUE(LoadPostJournal(Dir.Path("data/00000001.mlp"), journal));
    // With every mark cleared, the journal can no longer say what is done. The next run has to
    // find out from the base itself, or it would write the first part twice.
    std::fill(journal.Done.begin(), journal.Done.end(), false);
    ASSERT_EQ(SavePostJournal(Dir.Path("data/00000001.mlp"), journal), 0);
    std::size_t before = ReadBase(Dir.Path("netmail")).size();

    EXPECT_TRUE(MakePoster()->PostMessage("00000001.ml"));
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), static_cast<std::size_t>(journal.Parts));
    // Confirms the starting point: all parts but one were already in the base before the second
    // run.
    EXPECT_EQ(before, static_cast<std::size_t>(journal.Parts - 1));
    EXPECT_TRUE(LoggedContains('!', "sind schon " + std::to_string(journal.Parts - 1) + " von "));
}

TEST_F(PostFixture, APostedScriptThatCannotBeMovedIsSetAsideAndNotPostedAgain) {
    Script("00000001.ml", "$AREA NETMAIL\r\nText\r\n");
    {
        tFakePlatform fake;
        fake.Fail(tFakeOp::Rename, "work/00000001.ml", 5, 100);
        fake.Fail(tFakeOp::RenameNoReplace, "work/00000001.ml", 5, 100);
        // Each way of getting a file to that path is blocked: both kinds of rename, a link, and
        // opening it to write a copy. The high count keeps repeated tries failing too.
        fake.Fail(tFakeOp::Open, "work/00000001.ml", 5, 100);
        fake.Fail(tFakeOp::Link, "work/00000001.ml", 5, 100);
        MakePoster()->PostAll();
    }
    EXPECT_FALSE(Dir.Exists("data/00000001.ml"));
    EXPECT_TRUE(Dir.Exists("data/00000001.ml.posted"));
    EXPECT_TRUE(LoggedContains('!', "konnte nicht nach"));
    EXPECT_TRUE(LoggedContains('!', "00000001.ml.posted"));
    // The second run is the real check. The new ending keeps the script from being picked up, so
    // the base still holds one message.
    MakePoster()->PostAll();
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), 1u);
}

TEST_F(PostFixture, AJournalLeftByAnotherScriptOfTheSameNameIsIgnored) {
    Script("00000001.ml", "$AREA NETMAIL\r\nText\r\n");
    // This journal claims one part, already done. If it were believed, the new script would count
    // as posted and its text would be lost without a message.
    tPostJournal stale{0x12345678, 0x900, 1, "2:5020/99", {true}};
    ASSERT_EQ(SavePostJournal(Dir.Path("data/00000001.mlp"), stale), 0);
    EXPECT_TRUE(MakePoster()->PostMessage("00000001.ml"));
    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    ASSERT_EQ(msgs.size(), 1u);
    // The serial comes from RunData, as for a script without a journal.
    EXPECT_EQ(msgs[0].Kludge("MSGID"), "2:5020/99 00001001");
    EXPECT_FALSE(Dir.Exists("data/00000001.mlp"));
}

TEST_F(PostFixture, WithWorkAndDataTheSameDirectoryAPostedScriptIsSetAside) {
    // A move from data to work would leave the script where it is, under the same name, and the
    // second PostAll would post it again. The changed ending prevents that.
    Env.Values.WorkDir = Env.Values.DataDir;
    Script("00000001.ml", "$AREA NETMAIL\r\nText\r\n");
    MakePoster()->PostAll();
    MakePoster()->PostAll();
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), 1u);
    EXPECT_TRUE(Dir.Exists("data/00000001.ml.posted"));
}

TEST_F(PostFixture, AnUnreadableScriptIsLoggedAndStays) {
    Script("00000001.ml", "$AREA NETMAIL\r\nText\r\n");
    tFakePlatform fake;
    fake.Fail(tFakeOp::Open, "data/00000001.ml", 5, 1);
    EXPECT_FALSE(MakePoster()->PostMessage("00000001.ml"));
    EXPECT_TRUE(LoggedContains('!', "00000001.ml\" konnte nicht geoeffnet werden (Fehler #5)."));
    // The planned open error was for one time only and is used up, so this attempt gets past the
    // opening and fails in the read. The two steps have different messages.
    fake.Fail(tFakeOp::Read, "data/00000001.ml", 100, 1);
    EXPECT_FALSE(MakePoster()->PostMessage("00000001.ml"));
    EXPECT_TRUE(LoggedContains('!', "Aus der Datei \"00000001.ml\" konnte nicht gelesen werden (Fehler #100)."));
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
}

// A base that is there but broken is named as damaged with its file and the reason; nothing is made
// over it (that would throw away what it holds) and its scripts wait.
struct tDamagedCase {
    // Also used as the ending of the test's name, where GoogleTest accepts only letters, digits
    // and, by its own advice, no underscores.
    const char *Name;
    // 'J' is a JAM base, 'F' a directory of *.MSG files.
    char Type;
    const char *Path;        // below the scratch directory
    const char *File;        // the file the report names
    // The contents are std::string and not plain C strings because they may hold zero bytes.
    std::vector<std::pair<const char *, std::string>> Files;  // what lies there
    const char *Reason;
};

class PostIntoDamagedBase : public PostFixture, public ::testing::WithParamInterface<tDamagedCase> {};

TEST_P(PostIntoDamagedBase, IsLoggedAsDamagedAndLeftAsItIs) {
    const tDamagedCase &c = GetParam();
    Dir.Dir("base");
    for (const auto &[name, bytes] : c.Files) Dir.Write(name, bytes);
    // The area joins the fixture's list before the poster is made, so the lookup succeeds and the
    // failure comes from opening the base.
    Env.Areas.push_back({"BROKEN.AREA", 0, c.Type, Dir.Path(c.Path), 100, 30, Addr("2:5020/99")});
    Script("00000001.ml", "$AREA BROKEN.AREA\r\nText\r\n");
    EXPECT_FALSE(MakePoster()->PostMessage("00000001.ml"));
    EXPECT_TRUE(LoggedContains('!', "Die Nachrichtenbasis der Area BROKEN.AREA ist beschaedigt: " + Dir.Path(c.File) +
                                        " laesst sich nicht oeffnen (" + c.Reason + ")."));
    // These two reports belong to the creation of a missing base. Their absence shows that damage
    // was not mistaken for absence.
    EXPECT_FALSE(LoggedContains('*', "wurde nicht gefunden"));
    EXPECT_FALSE(LoggedContains('!', "konnte nicht erstellt werden"));
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
    for (const auto &[name, bytes] : c.Files) EXPECT_EQ(Dir.Read(name), bytes) << name;
}

// The JAM signature is built with an explicit length of 4, since its zero byte would otherwise end
// the string early. With 1020 more zeros the header is 1024 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Bases, PostIntoDamagedBase,
    ::testing::Values(
        // A JAM header without its signature (the JAM driver's code for a damaged base is 13).
        tDamagedCase{"JamHeader", 'J', "base/area", "base/area.jhr",
                     {{"base/area.jhr", std::string(1024, 'x')}, {"base/area.jdt", ""}, {"base/area.jdx", ""}},
                     "Fehler #13"},
        // The text file of a JAM base is gone: file not found (2).
        tDamagedCase{"JamTextMissing", 'J', "base/area", "base/area.jdt",
                     {{"base/area.jhr", std::string("JAM\0", 4) + std::string(1020, '\0')}, {"base/area.jdx", ""}},
                     "Fehler #2"},
        // A *.MSG area whose path is a regular file: no directory is made over it (3: path not found).
        tDamagedCase{"MsgPathIsAFile", 'F', "base/area", "base/area", {{"base/area", "kein Verzeichnis"}},
                     "Fehler #3"}),
    [](const ::testing::TestParamInfo<tDamagedCase> &info) { return std::string(info.param.Name); });

TEST_F(PostFixture, AScriptForNetmailGoesIntoTheNetAreaOfAnotherTagAndIsToldOnce) {
    struct tNetEnv : testing_scripts::tTestPostEnv {
        // Names the area that takes netmail. No area here has the tag NETMAIL, so without this
        // redirection the first two scripts would stay in data.
        std::optional<tPostArea> NetArea() override { return FindArea("NETZ"); }
    } env;
    env.Values = Env.Values;
    env.Areas = {{"NETZ", 3, 'F', Dir.Path("netmail"), 0, 0, Addr("2:5020/99")}};
    env.Links = Env.Links;
    Script("00000001.ml", "$AREA NETMAIL\r\n$TOAKA 2:5020/1.3\r\nEins\r\n");
    Script("00000002.ml", "$AREA Netmail\r\n$TOAKA 2:5020/1.3\r\nZwei\r\n");
    Script("00000003.ml", "$AREA NETZ\r\n$TOAKA 2:5020/1.3\r\nDrei\r\n");
    tMailScriptPoster poster(env, RunData, Lang, [this](char level, const std::string &text) { Logged.emplace_back(level, text); });
    // Must return true: a failed save would keep the poster from writing any message.
    poster.SaveRunDataFn = [](const tRunData &) { return true; };
    poster.PostAll();
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), 3u);
    int told = 0;
    for (const auto &[level, text] : Logged) told += text.find("Area NETMAIL werden in die Netmailarea NETZ") != std::string::npos;
    // Two scripts are redirected, but the notice comes once per poster. The third names NETZ
    // itself and needs none.
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(LoggedContains('!', "nicht gefunden"));
}

}  // namespace
}  // namespace korvalin
