/*
 * Builds the German help texts as lists of lines and passes them to a writer one at a time.
 * Lines() sends the general topic to UsageText() and the others to CommandText(); both fill a
 * fresh tBuilder, whose lines are then moved out, so nothing is carried over between calls. Show()
 * hands the result on in order. Columns are lined up by hand with blanks, which works because each
 * umlaut is a single byte in the strings.
 */
#include "driver/help.h"

#include <utility>

namespace korvalin {

namespace {

// Code-page-437 umlauts, spelled out so a following letter can never extend the escape.
#define AE "\x84"
// A hex escape takes in as many hex digits as follow it: "\x81b" would be read as the one value
// 0x81b. Adjacent literals are joined only after their escapes are converted, so a separate
// literal ends the escape in time. These have to stay macros, since a constant could not be joined
// that way.
#define OE "\x94"
#define UE "\x81"

// This is a pointer and not a literal, so a text built from it has to start with a std::string;
// adding a literal to the pointer does not compile.
const char *const ProgramName = "KORVALIN";

// Name carries its own trailing blanks. Within one parameter table the names have the same length,
// so that the descriptions start in the same column; a new entry has to be padded to match.
struct tParam {
    const char *Name;
    const char *Description;
};

// Collects the lines in output order. Entries hold no line end, and an empty string stands for a
// blank line.
class tBuilder {
public:
    // Adds four lines: a blank one, the call syntax, the description and another blank one. The
    // blank after the command is written even when syntax is empty, so "ANNOUNCE" gives "KORVALIN
    // ANNOUNCE " with a blank at the end.
    void Heading(const std::string &command, const std::string &syntax, const std::string &description) {
        Out.emplace_back();
        Out.push_back(std::string(ProgramName) + " " + command + " " + syntax);
        Out.push_back(description);
        Out.emplace_back();
    }
    void Param(const tParam &p) { Out.push_back(std::string(p.Name) + " " + p.Description); }
    void Params(std::initializer_list<tParam> ps) {
        for (const auto &p : ps) Param(p);
    }
    void Row(const std::string &command, bool extraParams, const std::string &description) {
        std::string line = command;
        // Pads the command to 8 characters: "KILL" gets 4 blanks, "AREASBBS" none. A longer name
        // is not cut and would push its row to the right.
        if (line.size() < 8) line.append(8 - line.size(), ' ');
        // The marker text is exactly 24 bytes long, counting the umlaut as one, and rows without
        // it get 24 blanks instead. The " - " therefore follows after 8 + 24 = 32 characters in
        // both cases. Whoever changes the wording has to change the 24 as well.
        line += extraParams ? " <zus" AE "tzliche Paramter> " : std::string(24, ' ');
        line += " - " + description;
        Out.push_back(std::move(line));
    }
    void Line(std::string text) { Out.push_back(std::move(text)); }
    void Empty() { Out.emplace_back(); }
    std::vector<std::string> Out;
};

void ListParams(tBuilder &b) {
    b.Params({{"<AKA>       ", "Die AKA des Users f" UE "r den die Liste sein soll"},
              {"\"<Username>\"", "Der   Username    f" UE "r den die Liste sein soll"},
              {"<Dateiname> ", "Der Dateiname, in den die Liste rein soll"},
              {"#           ", "Nur die Areas listen, auf die die angegebene AKA Zugriff hat"}});
}

void UsageText(tBuilder &b) {
    b.Empty();
    b.Line("Benutzung:");
    b.Empty();
    b.Line(std::string(ProgramName) + " <Kommando> [<Kommando> [<Kommando> ...]]");
    b.Line("Die Kommandos k" OE "nnen auch kombiniert werden. z.B. '" + std::string(ProgramName) +
           " TIC ANNOUNCE" + "'");
    b.Empty();
    b.Line("Folgende Kommandos sind m" OE "glich:");
    b.Empty();
    b.Row("AREASBBS", true, "Eine AREAS.BBS-Datei erstellen");
    b.Row("KILL", true, "Echos loeschen");
    b.Row("ANNOUNCE", false, "Announcement-Mails generieren");
    b.Row("BBS", true, "Funktionen f" UE "r Dateien mit Mailboxindex");
    b.Row("FALIST", true, "Eine Liste von Fileechos ausgeben");
    b.Row("MALIST", true, "Eine Liste von Mailechos ausgeben");
    b.Row("HATCH", true, "Files hatchen");
    b.Row("IMPORT", true, "Configs von anderen Programmen importieren");
    b.Row("SIFTFIX", false, "Netmails nach *fix-Requests durchsuchen");
    b.Row("TIC", false, "Files aus dem Inbound heraus verTICen");
    b.Empty();
    b.Line("Benutze '" + std::string(ProgramName) + " <Kommando> ?" +
           "' um eine genauere Beschreibung zu erhalten...");
    b.Empty();
}

// Most topics follow one pattern: a heading, then a parameter table. There is no default branch,
// so a compiler that warns about unhandled enumerators can point out a topic added without a text.
void CommandText(tHelpTopic topic, tBuilder &b) {
    switch (topic) {
    // Lines() handles this topic elsewhere; the case only completes the switch. If it were
    // reached, the result would be a single blank line.
    case tHelpTopic::Usage:
        break;
    case tHelpTopic::Announce:
        b.Heading("ANNOUNCE", "", "Erzeugt und postet File-Announcements");
        break;
    case tHelpTopic::Hatch:
        b.Heading("HATCH", "<Filename> <Area> [*<Replaces>] [\"<shortdesc>|NoDescNoHatch\"] [@<file_id.diz>]",
                  "Hatcht ein oder mehrere Dateien in eine Area");
        b.Params({{"<Filename>    ", "Die zu hatchende Datei (Wildcards und Pfadangaben sind m" OE "glich)"},
                  {"<Area>        ", "Name der Area"},
                  {"*<Replaces>   ", "Der Name der zu ersetzenden Datei"},
                  {"\"<shortdesc>\" ", "Die kurze Beschreibung (DESC-Zeile im TIC)"},
                  {"@<file_id.diz>", "Dateiname einer Datei, die die Beschreibung enthaelt (LDESC)"}});
        b.Empty();
        // The first piece is turned into a std::string because two literals cannot be added with
        // +. Its 15 characters equal the 14 of a padded name above plus the blank that Param()
        // adds, so the text starts in the description column; the next two lines are indented to
        // the same place.
        b.Line(std::string("NoDescNoHatch  ") + "ANSTATT " + "<shortdesc> " + "und/oder " + "@<file_id.diz> ");
        b.Line("               wenn keine Beschreibung zu dem File gefunden werden kann,");
        b.Line("               wird es nicht gehatched");
        break;
    case tHelpTopic::Tic:
        b.Heading("TIC", "[-!CRC] [-!DATE] [-!SIZE]", "VerTICt die TICs im Secure-Inbound");
        b.Params({{"-!CRC ", "Kein CRC32-Check durchf" UE "hren"},
                  {"-!DATE", "Kein TimeStamp-Check durchf" UE "hren"},
                  {"-!SIZE", "Kein Size-Check durchf" UE "hren"}});
        break;
    case tHelpTopic::AreasBbs:
        b.Heading("AREASBBS", "<filename> [MailGruppe/Division] <[Gruppe/Division #2]> ...",
                  "Erzeugt eine Datei im AREAS.BBS-Format mit den angegebenen Gruppen");
        b.Params({{"<filename>           ", "Der Dateiname. z.B. \"AREAS.BBS\""},
                  {"[MailGruppe/Division]", "Der Name der Gruppe/Division, die gelistet werden soll"}});
        // Continues the description above, so its indent has to follow the width of the names in
        // this table: 21 characters plus one blank.
        b.Line("                      Wenn nicht angegeben, werden alle Gruppen geschrieben");
        break;
    case tHelpTopic::Bbs:
        b.Heading("BBS", "<MOVE|IMPORT> <Quellpfad> [<Zielpfad>]", "Funktionen in Zusammenhang mit FILES.BBS-Files");
        b.Params({{"MOVE       ", "Verschiebt die Datei(en)"},
                  {"IMPORT     ", "Import file_id.diz in die FILES.BBS, falls moeglich"},
                  {"<Quellpfad>", "Wo gearbeitet werden soll"},
                  {"<Zielpfad> ", "Wohin die Files verschoben werden sollen"}});
        break;
    case tHelpTopic::BbsImport:
        b.Heading("BBS IMPORT", "<Quellpfad>", "Importiert file_id.diz in die FILES.BBS, falls moeglich");
        b.Param({"<Quellpfad>", "Pfad zu der Filearea"});
        break;
    case tHelpTopic::BbsMove:
        b.Heading("BBS MOVE", "<Quellpfad> <Zielpfad>", "Verschiebt Dateien incl. den FILES.BBS-Eintraegen");
        b.Params({{"<Quellpfad>", "Pfad zu den Dateien. Wildcards sind erlaubt"},
                  {"<Zielpfad> ", "Wohin die Files verschoben werden sollen"}});
        break;
    case tHelpTopic::SiftFix:
        b.Heading("SIFTFIX", "", "Scannt Netmails nach einer *fix-Mails an dein System ab");
        break;
    // Both lists take the same parameters, so the topic only decides the command word in the
    // heading.
    case tHelpTopic::FaList:
    case tHelpTopic::MaList:
        b.Heading(topic == tHelpTopic::FaList ? "FALIST" : "MALIST", "<AKA>|\"<Username>\" <Dateiname> [#]",
                  "Erzeugt eine Liste aller Areas auf die der angegebene User Zugriff hat");
        ListParams(b);
        break;
    case tHelpTopic::Import:
        b.Heading("IMPORT", "AREASBBS|FS_LINKS|SQUALID <filename> [<ggf. weitere Parameter>]",
                  "importiert Configs von verschiedenen Programmen.");
        b.Params({{"AREASBBS", "importiert eine AREAS.BBS-Datei"},
                  {"FS_LINKS", "importiert eine Filescan-ASCII-Link-Datei"}});
        break;
    case tHelpTopic::ImportAreasBbs:
        b.Heading("IMPORT AREASBBS", "<filename> [CREATE] [EMPTY] [<Group>]",
                  "importiert eine Echomail-AREAS.BBS-Config.");
        b.Params({{"<filename>", "Der Filename der AREAS.BBS-Datei"},
                  {"CREATE    ", "Auch unbekannte Areas anlegen"},
                  {"EMPTY     ", "Auch Areas ohne Links importieren"},
                  {"<Group>   ", "Gruppe fuer unzuordenbare Areas"}});
        break;
    case tHelpTopic::ImportFsLinks:
        b.Heading("IMPORT FS_LINKS", "<filename> [CREATE] [<Group>]", "importiert eine Filescan-ASCII-Link-Config.");
        b.Params({{"<filename>", "Der Filename der Datei"},
                  {"CREATE    ", "Auch unbekannte Areas anlegen"},
                  {"<Group>   ", "Gruppe fuer unzuordenbare Areas"}});
        break;
    case tHelpTopic::Kill:
        b.Heading("KILL", "<filename>|<Areaname> [<filename>|<Grund>] [<filename>] ...", "loescht Mailareas");
        b.Params({{"<filename>", "Name der Killliste. Format: <name> <Grund>"},
                  {"<Areaname>", "Name der zu loeschenden Mailarea."}});
        break;
    case tHelpTopic::KillFa:
        b.Heading("KILLFA", "<filename>|<Areaname> [<filename>|<Areaname>] ...", "loescht Fileareas");
        b.Params({{"<filename>", "Name der Killliste. Format: <name> <grund>"},
                  {"<Areaname>", "Name der zu loeschenden Filearea"}});
        break;
    }
    // Closes the text of whichever topic was chosen. TIC, for example, comes to 8 lines: 4 from
    // the heading, 3 parameters and this one.
    b.Empty();
}

}  // namespace

tHelp::tHelp(tLineWriter writer) : Writer(std::move(writer)) {}

std::vector<std::string> tHelp::Lines(tHelpTopic topic) {
    tBuilder b;
    if (topic == tHelpTopic::Usage)
        UsageText(b);
    else
        CommandText(topic, b);
    // Out is a member of the local builder and not a local variable itself, so a plain return
    // would copy the whole list. The builder is not used again after the move.
    return std::move(b.Out);
}

// Without a writer the text is not even built. The temporary list lives until the loop ends, so
// the reference to each line stays valid during the call to the writer.
void tHelp::Show(tHelpTopic topic) const {
    if (!Writer) return;
    for (const auto &line : Lines(topic)) Writer(line);
}

}  // namespace korvalin
