/*
 * Compares the German help texts, line by line, with what the user is meant to see. Usage, SiftFix
 * and Hatch are checked in full; the remaining command topics are checked by heading, separators
 * and last line, Announce by its heading alone. The texts come from the static Lines, and the last
 * test shows that an object's own output, sent through the writer given to it, is the same
 * sequence. Blank lines and trailing blanks are part of the comparison.
 */
#include "driver/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

TEST(Help, UsageTextLineByLine) {
    // Umlauts are single bytes of the DOS character set, such as \x94 in "k\x94nnen", and not
    // UTF-8. A hex escape swallows every hex digit behind it, so an umlaut followed by a digit or
    // a letter from a to f would need the literal split in two.
    const std::vector<std::string> expected = {
        "",
        "Benutzung:",
        "",
        "KORVALIN <Kommando> [<Kommando> [<Kommando> ...]]",
        "Die Kommandos k\x94nnen auch kombiniert werden. z.B. 'KORVALIN TIC ANNOUNCE'",
        "",
        "Folgende Kommandos sind m\x94glich:",
        "",
        "AREASBBS <zus\x84tzliche Paramter>  - Eine AREAS.BBS-Datei erstellen",
        "KILL     <zus\x84tzliche Paramter>  - Echos loeschen",
        "ANNOUNCE                         - Announcement-Mails generieren",
        "BBS      <zus\x84tzliche Paramter>  - Funktionen f\x81r Dateien mit Mailboxindex",
        "FALIST   <zus\x84tzliche Paramter>  - Eine Liste von Fileechos ausgeben",
        "MALIST   <zus\x84tzliche Paramter>  - Eine Liste von Mailechos ausgeben",
        "HATCH    <zus\x84tzliche Paramter>  - Files hatchen",
        "IMPORT   <zus\x84tzliche Paramter>  - Configs von anderen Programmen importieren",
        "SIFTFIX                          - Netmails nach *fix-Requests durchsuchen",
        "TIC                              - Files aus dem Inbound heraus verTICen",
        "",
        "Benutze 'KORVALIN <Kommando> ?' um eine genauere Beschreibung zu erhalten...",
        "",
    };
    EXPECT_EQ(tHelp::Lines(tHelpTopic::Usage), expected);
}

TEST(Help, TableRowsLineUpWithOrWithoutTheParameterNote) {
    // The note and the blanks that replace it are the same width, so every " - " is in column 33.
    auto lines = tHelp::Lines(tHelpTopic::Usage);
    // Rows 8 to 17 are the ten commands. The command field takes 9 characters and the note 22, so
    // offsets 31 and 32 are blanks and the dash stands at 33; the three characters from offset 32
    // are therefore " - ". This works only while each umlaut is one byte. A new command in the
    // table needs a new upper bound.
    for (std::size_t i = 8; i < 18; ++i) EXPECT_EQ(lines[i].substr(32, 3), " - ") << lines[i];
}

TEST(Help, HeadingWithEmptySyntaxEndsWithTheBlankAfterTheCommand) {
    // The heading joins command, blank and syntax, so an empty syntax leaves the blank at the end.
    // The two empty strings at the end are the separator below the description and the closing
    // line, which meet because this topic has no body.
    const std::vector<std::string> expected = {"", "KORVALIN SIFTFIX ",
                                               "Scannt Netmails nach einer *fix-Mails an dein System ab", "", ""};
    EXPECT_EQ(tHelp::Lines(tHelpTopic::SiftFix), expected);
    EXPECT_EQ(tHelp::Lines(tHelpTopic::Announce)[1], "KORVALIN ANNOUNCE ");
}

TEST(Help, HatchTextWithParametersAndExtraLines) {
    // Besides the parameter table this body has extra lines, set off by an empty line. The blank
    // behind the last "@<file_id.diz>" is part of the text, and an editor that trims literals
    // would break the comparison.
    const std::vector<std::string> expected = {
        "",
        "KORVALIN HATCH <Filename> <Area> [*<Replaces>] [\"<shortdesc>|NoDescNoHatch\"] [@<file_id.diz>]",
        "Hatcht ein oder mehrere Dateien in eine Area",
        "",
        "<Filename>     Die zu hatchende Datei (Wildcards und Pfadangaben sind m\x94glich)",
        "<Area>         Name der Area",
        "*<Replaces>    Der Name der zu ersetzenden Datei",
        "\"<shortdesc>\"  Die kurze Beschreibung (DESC-Zeile im TIC)",
        "@<file_id.diz> Dateiname einer Datei, die die Beschreibung enthaelt (LDESC)",
        "",
        "NoDescNoHatch  ANSTATT <shortdesc> und/oder @<file_id.diz> ",
        "               wenn keine Beschreibung zu dem File gefunden werden kann,",
        "               wird es nicht gehatched",
        "",
    };
    EXPECT_EQ(tHelp::Lines(tHelpTopic::Hatch), expected);
}

// Holds what is checked for topics whose full text is not repeated here. The description in the
// third line and the middle of the body are not compared, so changes there go unnoticed.
struct tHelpCase {
    tHelpTopic Topic;
    const char *Heading;
    const char *LastBodyLine;
};

TEST(Help, EveryCommandTextHasItsHeadingAndEndsWithAnEmptyLine) {
    const tHelpCase cases[] = {
        {tHelpTopic::Tic, "KORVALIN TIC [-!CRC] [-!DATE] [-!SIZE]", "-!SIZE Kein Size-Check durchf\x81hren"},
        {tHelpTopic::AreasBbs, "KORVALIN AREASBBS <filename> [MailGruppe/Division] <[Gruppe/Division #2]> ...",
         "                      Wenn nicht angegeben, werden alle Gruppen geschrieben"},
        {tHelpTopic::Bbs, "KORVALIN BBS <MOVE|IMPORT> <Quellpfad> [<Zielpfad>]",
         "<Zielpfad>  Wohin die Files verschoben werden sollen"},
        {tHelpTopic::BbsImport, "KORVALIN BBS IMPORT <Quellpfad>", "<Quellpfad> Pfad zu der Filearea"},
        {tHelpTopic::BbsMove, "KORVALIN BBS MOVE <Quellpfad> <Zielpfad>",
         "<Zielpfad>  Wohin die Files verschoben werden sollen"},
        {tHelpTopic::FaList, "KORVALIN FALIST <AKA>|\"<Username>\" <Dateiname> [#]",
         "#            Nur die Areas listen, auf die die angegebene AKA Zugriff hat"},
        {tHelpTopic::MaList, "KORVALIN MALIST <AKA>|\"<Username>\" <Dateiname> [#]",
         "#            Nur die Areas listen, auf die die angegebene AKA Zugriff hat"},
        {tHelpTopic::Import, "KORVALIN IMPORT AREASBBS|FS_LINKS|SQUALID <filename> [<ggf. weitere Parameter>]",
         "FS_LINKS importiert eine Filescan-ASCII-Link-Datei"},
        {tHelpTopic::ImportAreasBbs, "KORVALIN IMPORT AREASBBS <filename> [CREATE] [EMPTY] [<Group>]",
         "<Group>    Gruppe fuer unzuordenbare Areas"},
        {tHelpTopic::ImportFsLinks, "KORVALIN IMPORT FS_LINKS <filename> [CREATE] [<Group>]",
         "<Group>    Gruppe fuer unzuordenbare Areas"},
        {tHelpTopic::Kill, "KORVALIN KILL <filename>|<Areaname> [<filename>|<Grund>] [<filename>] ...",
         "<Areaname> Name der zu loeschenden Mailarea."},
        {tHelpTopic::KillFa, "KORVALIN KILLFA <filename>|<Areaname> [<filename>|<Areaname>] ...",
         "<Areaname> Name der zu loeschenden Filearea"},
    };
    for (const auto &c : cases) {
        auto lines = tHelp::Lines(c.Topic);
        // Must stop the test when it fails, because fixed positions are read below. Five lines is
        // also the length of a text without a body, such as SiftFix.
        ASSERT_GE(lines.size(), 5u) << c.Heading;
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], c.Heading);
        EXPECT_EQ(lines[3], "");
        // The last line is the empty closing one, so the body ends one before it. For a topic
        // without a body this position would hold the separator, which is why such topics are not
        // in the table.
        EXPECT_EQ(lines[lines.size() - 2], c.LastBodyLine) << c.Heading;
        EXPECT_EQ(lines.back(), "") << c.Heading;
    }
}

TEST(Help, ShowWritesEveryLineThroughTheWriter) {
    std::vector<std::string> seen;
    // The lambda holds a reference to seen, which is declared first and so outlives help. The
    // writer is called once per line, empty lines included, and gets the text without a line end.
    tHelp help([&](const std::string &line) { seen.push_back(line); });
    help.Kill();
    EXPECT_EQ(seen, tHelp::Lines(tHelpTopic::Kill));
}

}  // namespace
}  // namespace korvalin
