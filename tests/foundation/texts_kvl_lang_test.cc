// Program texts: the computed ones (sizes, link states, kill lines, end reports) and the byte-exact
// code-page-437 umlauts of the fixed ones.

#include <gtest/gtest.h>

#include "foundation/kvl_lang.h"

namespace korvalin {
namespace {

// The fields start with readable words, so a report made before the program has filled them in
// still has something to show.
TEST(TextsKvlLang, FieldsStartUnset) {
    tKvl_Lang lang;
    EXPECT_EQ(lang.ProgramId, "unknown");
    EXPECT_EQ(lang.ErrorFileName, "none");
    EXPECT_EQ(lang.ErrorRoutine, "none");
    EXPECT_EQ(lang.CreatorId, "unknown");
}

// Sizes are divided by 1024, and an exact half goes to the even neighbour: 512 is 0.5 and gives
// 0k, 1536 is 1.5 and gives 2k, 2560 is 2.5 and gives 2k. An apostrophe separates groups of three
// digits. The largest case, 2 to the power of 50, needs the 64-bit parameter.
TEST(TextsKvlLang, FormatKBytesRoundsHalfToEvenAndGroupsDigits) {
    tKvl_Lang lang;
    const std::pair<int64_t, const char *> cases[] = {
        {0, "0k"},          {1023, "1k"},           {512, "0k"},
        {1536, "2k"},       {2560, "2k"},           {1048576, "1'024k"},
        {1234567, "1'206k"}, {1073741824, "1'048'576k"}, {1024LL * 999, "999k"},
        {1024LL * 1000, "1'000k"}, {1LL << 50, "1'099'511'627'776k"},
    };
    for (auto [size, want] : cases) EXPECT_EQ(lang.FormatKBytes(size), want) << size;
}

// The low two bits give the access: 0x01 alone is read-only, 0x02 alone write-only, both active,
// neither switched off. Bit 0x04 overrides them and hides the extras, so 0x07 and 0xA4 both read
// just "passiv". Bit 0x80 adds the uplink note to an active link. Bits 0x08 and 0x10 cancel each
// other when both are set: 0x1B is 0x03 plus both and reads plain "aktiv".
TEST(TextsKvlLang, LinkStateText) {
    tKvl_Lang lang;
    const std::pair<uint8_t, const char *> cases[] = {
        {0x07, "passiv"},
        {0x03, "aktiv"},
        {0x83, "aktiv, (uplink)"},
        {0x29, "notify, TAC, read-only"},
        {0x18, "abgeschaltet"},
        {0x12, "File-only, write-only"},
        {0x1B, "aktiv"},
        {0x00, "abgeschaltet"},
        {0xA4, "passiv"},
    };
    for (auto [state, want] : cases) EXPECT_EQ(lang.LinkStateText(state), want) << int(state);
}

TEST(TextsKvlLang, KilledEchoLine) {
    tKvl_Lang lang;
    // Without a reason the tag is returned bare, with no padding behind it.
    EXPECT_EQ(lang.KilledEchoLine("ABCDE", ""), "ABCDE");
    std::string line = lang.KilledEchoLine("ABCDE", std::string(80, 'r'));
    // The tag column and its gap take 21 characters, so 57 of the 80 reason characters fit into
    // the 78.
    EXPECT_EQ(line.size(), 78u);
    EXPECT_EQ(line.substr(0, 21), "ABCDE                ");
    EXPECT_EQ(line[21], 'r');
    // A tag longer than the column is not cut; the reason gets what is left of 78.
    std::string longTag(30, 'T');
    EXPECT_EQ(lang.KilledEchoLine(longTag, "gone"), longTag + " gone");
    // The tag alone is already wider than the line. It is kept whole with its blank, and the room
    // left for the reason is taken as zero, not as a negative number.
    EXPECT_EQ(lang.KilledEchoLine(std::string(80, 'T'), "gone"), std::string(80, 'T') + " ");
}

TEST(TextsKvlLang, SmallChoices) {
    tKvl_Lang lang;
    EXPECT_EQ(lang.UnknownCommand(""), "Unbekannter Befehl");
    EXPECT_EQ(lang.UnknownCommand("%FOO"), "Unbekannter Befehl \"%FOO\"");
    // The first page has nothing to continue from, so callers can print the result on every page
    // without a check of their own.
    EXPECT_EQ(lang.ContinuedFromLastPage(1, 3), "");
    EXPECT_EQ(lang.ContinuedFromLastPage(2, 3), " > Fortsetzung von letzter Seite");
    EXPECT_EQ(lang.EndOfPart(1, 3), " > Ende Teil 1 von 3\r\n");
    // One item has a sentence of its own that ends in a full stop. The plural ends in a colon
    // because a list is expected after it.
    EXPECT_EQ(lang.ProcsLeftInBuffer(1), "Noch eine Proc im Puffer.");
    EXPECT_EQ(lang.ProcsLeftInBuffer(2), "Noch 2 Procs im Puffer:");
    // The flag chooses between addressing the user alone and naming his AKA. The same choice
    // exists for the linked, available and unlinked lists.
    EXPECT_EQ(lang.LinkedListFollows(true), "Eine Liste mit allen dir aufgeschalteten Areas kommt in einer separaten Mail");
    EXPECT_EQ(lang.LinkedListFollows(false),
              "Eine Liste mit allen auf deine AKA aufgeschalteten Areas kommt in einer separaten Mail");
    EXPECT_EQ(lang.AvailableListFollows(false),
              "Eine Liste mit allen dir mit deiner AKA verf\x81gbaren Areas kommt in einer separaten Mail");
    EXPECT_EQ(lang.UnlinkedListFollows(true), "Eine Liste mit allen dir nicht aufgeschalteten und verf\x81"
                                              "gbaren Areas kommt in einer separaten Mail");
    EXPECT_EQ(lang.DeletedBy("Joe Sysop", "2:5020/1"), "geloescht von Joe Sysop@2:5020/1");
    EXPECT_EQ(lang.InvalidFlagAtAKA("users.cfg", "2:5020/1", 'Q'), "users.cfg: Ungueltiges Flag Q bei AKA 2:5020/1.");
    EXPECT_EQ(lang.AKANotFoundIn("Zeile 3", "1:2/3"), "Zeile 3: AKA 1:2/3 nicht gefunden.");
    EXPECT_EQ(lang.LineAreaWithoutLinks("FOO", 12), "Zeile 12: FOO enthaelt keine Links");
    EXPECT_EQ(lang.LineInvalidZone(4, "x"), "Zeile 4: \"x\" stellt keine gueltige Zone dar");
    EXPECT_EQ(lang.TooFewParameters("KILL"), "Zu wenig Paramter fuer KILL. Bitte KILL /? fuer Hilfe aufrufen");
    EXPECT_EQ(lang.UnknownParameterFor("TIC", "-x"), "Unbekannter Parameter \"-x\" fuer TIC.");
    EXPECT_EQ(lang.ExecFailed("unzip", 127), "\"unzip\" konnte nicht ausgefuehrt werden (rc=127).");
    EXPECT_EQ(lang.WrongCRC(0xDEADBEEF), "Falsche CRC-Summe deadbeef");
    // The sum is padded to eight hex digits, so small values keep the same width as large ones.
    EXPECT_EQ(lang.WrongCRC(0x1F), "Falsche CRC-Summe 0000001f");
    EXPECT_EQ(lang.UserBusyWaiting("2:5020/9"), "Der User 2:5020/9 ist gerade busy. Warte... ");
    EXPECT_EQ(lang.StarNeedsPlus(), "Bei *-Anforderungen muss zwingend \"+*\" statt nur \"*\" angegeben werden!");
    // Compared with the other method instead of a literal: the two must stay the same text when
    // either is reworded.
    EXPECT_EQ(lang.HatchNoMatchingFiles(), lang.NoMatchingFiles());
}

TEST(TextsKvlLang, EndReports) {
    tKvl_Lang lang;
    // Has to be set before any report is asked for, since each of them begins with it.
    lang.ProgramId = "Korvalin/LNX v0.08.433a";
    EXPECT_EQ(lang.EndedNormally(), "Korvalin/LNX v0.08.433a normal beendet");
    EXPECT_EQ(lang.LogStarted(), "Korvalin/LNX v0.08.433a - Log gestartet.");
    EXPECT_EQ(lang.EndedInfo("Keine Netmailarea konfiguriert", 100),
              "Korvalin/LNX v0.08.433a beendet!\r\nInformation.: Keine Netmailarea konfiguriert\r\n"
              "Exit-Code...: 100");
    // The address is shown as eight hex digits while the error number stays decimal. Rows are
    // parted by CR LF and the last one has no line end, so the caller has to add it.
    EXPECT_EQ(lang.EndedWithError("x", 216, 0x4A3F, "", 0),
              "Korvalin/LNX v0.08.433a wegen Fehler abgebrochen!\r\nInformation....: x\r\n"
              "Laufzeitfehler.: 216\r\nAddresse.......: 00004a3f");
    // With a source file given, two more rows name it and the line.
    EXPECT_EQ(lang.EndedWithError("x", 210, 0, "msg_base.cc", 77),
              "Korvalin/LNX v0.08.433a wegen Fehler abgebrochen!\r\nInformation....: x\r\n"
              "Laufzeitfehler.: 210\r\nAddresse.......: 00000000\r\nQuellcodedatei.: msg_base.cc\r\n"
              "Zeile..........: 77");
}

TEST(TextsKvlLang, RunErrorTexts) {
    EXPECT_EQ(RunErrorText(2), "Datei nicht gefunden");
    EXPECT_EQ(RunErrorText(250), "Unbekannter Fehler #250");
    // Gaps in the table fall back to the general text with the number, so an unlisted code is
    // still reported.
    EXPECT_EQ(RunErrorText(7), "Unbekannter Fehler #7");
    EXPECT_EQ(RunErrorText(0), "Kein Fehler");
    // The literals are broken after the umlaut bytes because letters such as e and b are hex
    // digits and would be drawn into the escape.
    EXPECT_EQ(RunErrorText(213), "Collection-Index au\xE1" "erhalb des g\x81" "ltigen Bereichs");
    EXPECT_EQ(RunErrorText(202), "Stack-\x9A" "berlauf");
    tKvl_Lang lang;
    EXPECT_EQ(lang.IOErrorAtStart(2), "I/O-Error #2 (Datei nicht gefunden) am Anfang");
    EXPECT_EQ(lang.IOErrorAtEnd(5), "I/O-Error #5 (Zugriff auf Datei verweigert) am Ende");
    // A larger code is named by its low 8 bits but shown whole.
    EXPECT_EQ(lang.IOErrorAtEnd(258), "I/O-Error #258 (Datei nicht gefunden) am Ende");
}

TEST(TextsKvlLang, FileIdxPercentRoundsHalfAwayFromZero) {
    tKvl_Lang lang;
    EXPECT_EQ(lang.FileIdxKeysUnassigned(1, 3),
              "Es konnten 1 von 3 (33%) FileIDX-Schluessel nicht zugeordnet werden.");
    EXPECT_NE(lang.FileIdxKeysUnassigned(1, 2).find("(50%)"), std::string::npos);
    // 1 of 8 is 12.5 percent and becomes 13, where rounding to even, as FormatKBytes does it,
    // would give 12.
    EXPECT_NE(lang.FileIdxKeysUnassigned(1, 8).find("(13%)"), std::string::npos);
    // No keys at all must give 0 percent and not a division by zero.
    EXPECT_NE(lang.FileIdxKeysUnassigned(0, 0).find("(0%)"), std::string::npos);
}

TEST(TextsKvlLang, EchoSummaryIsNotCut) {
    tKvl_Lang lang;
    tEchoCounts counts;
    // The parts add up to 15, not 10: the total is printed as it was set and is not computed from
    // the other counts. Since all the values differ, a mixed-up row would show.
    counts.Total = 10;
    counts.NotLinked = 1;
    counts.Active = 2;
    counts.ReadOnly = 3;
    counts.WriteOnly = 4;
    counts.Passive = 5;
    EXPECT_EQ(lang.EchoSummary(counts),
              "\x9A" "bersicht \x81" "ber die aufgef\x81" "hrten Echos:\r\n\r\n"
              "nicht gelinked: 1\r\npassiv........: 5\r\naktiv.........: 2\r\nread-only.....: 3\r\n"
              "write-only....: 4\r\n...........................\r\ninsgesamt.....: 10\r\n");
}

TEST(TextsKvlLang, UmlautsAreCodePage437) {
    tKvl_Lang lang;
    EXPECT_EQ(lang.HelpFollows(), "Mail mit einer kurzen Erkl\x84rung aller *fix-Befehle kommt in einer separaten Mail");
    EXPECT_EQ(lang.TooManyDomainAliases("x"),
              "Zu viele Domain-Aliasses definiert. Das Alias x wurde nicht \x81" "bernommen.");
    EXPECT_EQ(lang.DescCheckSeenBy(),
              "Ob bei den eingehenden Files ein \x9A" "berpruefung der SeenBys durchgef\x81" "hrt werden soll");
    // No text may carry UTF-8 sequences (a lead byte 0xC2..0xF4 followed by a continuation byte).
    const std::string texts[] = {lang.DescCheckSize(), lang.OrderableListFollows(true), lang.EchoSummary({}),
                                 RunErrorText(1), RunErrorText(4), RunErrorText(151), RunErrorText(205)};
    for (const std::string &t : texts)
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            // The conversion to unsigned matters where char is signed: bytes from 0x80 up would be
            // negative there and the comparison with 0xC2 would never hold.
            auto a = static_cast<unsigned char>(t[i]), b = static_cast<unsigned char>(t[i + 1]);
            EXPECT_FALSE(a >= 0xC2 && a <= 0xF4 && (b & 0xC0) == 0x80) << t;
        }
}

TEST(TextsKvlLang, ResultsAreShortStrings) {
    tKvl_Lang lang;
    std::string longName(400, 'n');
    EXPECT_EQ(lang.AreaNotFound(longName).size(), 255u);
    EXPECT_EQ(lang.InvalidEntryUseDefault(longName, "v", "d").size(), 255u);
    // The limit of 255 applies to the finished text. A program name of 400 characters therefore
    // fills the whole report and pushes out the rows behind it.
    lang.ProgramId = longName;
    EXPECT_EQ(lang.EndedWithError("i", 1, 2, "f", 3).size(), 255u);
}

}  // namespace
}  // namespace korvalin

#include "support/fake_platform.h"

namespace korvalin {
namespace {

// Times in texts are local times taken from the platform clock.
TEST(TextsKvlLangClock, CreatedByLineAndTimeStamps) {
    // The fake clock has to be in place before CreatedByLine is called, because that line takes
    // the current time from the platform. The other two texts format the time stamps they are
    // given.
    tFakePlatform fake;
    fake.NowUnix = 1772719653;  // 2026-03-05 14:07:33
    tKvl_Lang lang;
    lang.CreatorId = "Korvalin/LNX v0.08.433a";
    EXPECT_EQ(lang.CreatedByLine("; "), "; created 05.03.26 14:07 by Korvalin/LNX v0.08.433a");
    EXPECT_EQ(lang.TimeStampMismatch(1772719653, 1797484142),
              "TimeStamp 1772719653 (05.03.26 14:07:33) <> DATE above (17.12.26 05:09:02).");
    EXPECT_EQ(lang.InvalidTicTimeStamp(1797484142), "Die Timestampangabe 1797484142 (17.12.26 05:09) im TIC ist ungueltig");
    // The offset is in seconds and is added to the clock: one hour turns 14:07 into 15:07 with
    // NowUnix unchanged.
    fake.UtcOffset = 3600;
    EXPECT_EQ(lang.CreatedByLine(""), "created 05.03.26 15:07 by Korvalin/LNX v0.08.433a");
}

}  // namespace
}  // namespace korvalin
