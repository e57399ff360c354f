/*
 * Builds the message texts of the program, mostly German, and returns each as a new string. Texts
 * with inserted names go mainly through Join, which puts the pieces together and shortens the
 * result; texts that insert only numbers are often concatenated directly. Larger messages are made
 * from smaller ones, so the line prefix, the closing words about lines kept as comments and the
 * run-error texts each have a single source. The message methods are const and do nothing but
 * report: whatever a text says was dropped, kept or replaced has to be done by the caller. Besides
 * their arguments they read just ErrorFileName, CreatorId, ProgramId and the platform's clock and
 * calendar.
 */
#include "foundation/kvl_lang.h"

#include <cmath>

#include "foundation/platform.h"
#include "foundation/strings.h"

// Umlauts are code-page-437 bytes: \x84 a-umlaut, \x94 o-umlaut, \x81 u-umlaut, \x9A U-umlaut,
// \xE1 sharp s. A literal is always closed after such an escape, so no letter joins the hex digits.

namespace korvalin {

namespace {

// As a view this goes into Join directly, but std::string has no operator+ for views, so
// concatenations below wrap it in std::string first.
constexpr std::string_view CRLF = "\r\n";

// The 64-bit parameter takes the narrower integers too. A uint8_t widens on the way in, so an
// error code of 65 prints as "65" and not as the letter A.
std::string Num(int64_t n) { return std::to_string(n); }

// Joins pieces and cuts the result to a short string.
std::string Join(std::initializer_list<std::string_view> pieces) {
    // The pieces are only views, often of temporaries such as Num(line). Those live until the end
    // of the calling expression, so they must be copied here and not kept. The cut comes last and
    // so applies to the whole message, not to each piece.
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return CutStr(text);
}

// The quotes count towards the length limit, since they are added before Join cuts.
std::string Quoted(std::string_view s) { return Join({"\"", s, "\""}); }

// The last two digits of a date or time field (a year of 2026 gives "26").
std::string Two(int n) { return TwoDigits(((n % 100) + 100) % 100); }

// " (dd.mm.yy hh:nn:ss)"
std::string StampWithSeconds(int64_t unixSeconds) {
    // The stamp brings its own leading blank, so callers append it to a number or word without
    // adding one.
    tLocalTime t = Platform().ToLocal(unixSeconds);
    // Two keeps even a negative field within two digits: -1 becomes (-1 + 100) % 100 = 99.
    return " (" + Two(t.Day) + "." + Two(t.Month) + "." + Two(t.Year) + " " + Two(t.Hour) + ":" + Two(t.Minute) +
           ":" + Two(t.Second) + ")";
}

// " (dd.mm.yy hh:ii)"
std::string StampWithMinutes(int64_t unixSeconds) {
    // The conversion is the same as in StampWithSeconds, so both forms show one moment with the
    // same date, hour and minute.
    tLocalTime t = Platform().ToLocal(unixSeconds);
    return " (" + Two(t.Day) + "." + Two(t.Month) + "." + Two(t.Year) + " " + Two(t.Hour) + ":" + Two(t.Minute) +
           ")";
}

// One row of the error table. Text points to a literal, which lives as long as the program, so
// nobody frees it.
struct tRunError {
    uint8_t Code;
    const char *Text;
};

// RunErrorText searches this from the top and does not rely on the order, so gaps are fine and a
// new row may go anywhere. Each code should appear once, because a second row with the same code
// would never be reached.
constexpr tRunError kRunErrors[] = {
    {0, "Kein Fehler"},
    {1, "Ung\x81" "ltiger DOS-Funktionscode"},
    {2, "Datei nicht gefunden"},
    {3, "Pfad nicht gefunden"},
    {4, "Zu viele Dateien ge\x94" "ffnet"},
    {5, "Zugriff auf Datei verweigert"},
    {6, "Ung\x81" "ltiges Datei-Handle"},
    {12, "Ung\x81" "ltiger Zugriffscode"},
    {15, "Ung\x81" "ltiges Laufwerk"},
    {16, "Aktuelles Verzeichnis kann nicht gel\x94" "scht werden"},
    {17, "Umbenennen \x81" "ber Laufwerke hinweg nicht erlaubt"},
    {18, "Keine weiteren Dateien"},
    {100, "Lesefehler von Diskette/Platte"},
    {101, "Schreibfehler auf Diskette/Platte"},
    {102, "Dateivariable ist keiner Datei zugeordnet"},
    {103, "Datei nicht ge\x94" "ffnet"},
    {104, "Datei nicht f\x81" "r Eingabe ge\x94" "ffnet"},
    {105, "Datei nicht f\x81" "r Ausgabe ge\x94" "ffnet"},
    {106, "Ung\x81" "ltiges numerisches Format"},
    {150, "Diskette ist schreibgesch\x81" "tzt"},
    {151, "Peripherieger\x84" "t nicht bekannt/nicht angeschlossen"},
    {152, "Laufwerk nicht bereit"},
    {154, "CRC-Fehler in Daten"},
    {156, "Seek-Fehler auf Diskette/Platte"},
    {157, "Unbekanntes Sektorformat"},
    {158, "Sektor nicht gefunden"},
    {159, "Drucker hat kein Papier"},
    {160, "Fehler beim Schreiben auf Peripherieger\x84" "t"},
    {161, "Fehler beim Lesen von einem Peripherieger\x84" "t"},
    {162, "Hardware-Fehler"},
    {200, "Division durch Null"},
    {201, "Bereichs\x81" "berschreitung"},
    {202, "Stack-\x9A" "berlauf"},
    {203, "Heap-\x9A" "berlauf"},
    {204, "Ung\x81" "ltige Zeiger-Operation"},
    {205, "\x9A" "berlauf bei Gleitkomma-Operation"},
    {206, "Unterlauf bei Gleitkomma-Operation"},
    {207, "Fehler bei Gleitkomma-Operation"},
    {208, "Overlay-Manager nicht installiert"},
    {209, "Lesefehler bei Overlay-Datei"},
    {210, "Objekt nicht initialisiert"},
    {211, "Aufruf einer abstrakten Methode"},
    {212, "Fehler bei Stream-Registrierung"},
    {213, "Collection-Index au\xE1" "erhalb des g\x81" "ltigen Bereichs"},
    {214, "Collection-\x9A" "berlauf"},
    {215, "Arithmetik-\x9A" "berlauf"},
    {216, "Schutzfehler"},
};

}  // namespace

// The first row with the code supplies the text. A code without a row, such as 13, still gives a
// usable message: "Unbekannter Fehler #13".
std::string RunErrorText(uint8_t code) {
    for (const tRunError &e : kRunErrors)
        if (e.Code == code) return e.Text;
    return "Unbekannter Fehler #" + Num(code);
}

// CreatorId starts out equal to ProgramId. Of the texts here only CreatedByLine uses it, so
// changing it later alters the line in generated files but not the start and end messages, which
// use ProgramId itself.
tKvl_Lang::tKvl_Lang() : CreatorId(ProgramId) {}

// ---- configuration lines and keywords ----

std::string tKvl_Lang::LinePrefix(int32_t line) const { return "Zeile " + Num(line) + ": "; }

std::string tKvl_Lang::FileLinePrefix(std::string_view file, int32_t line) const {
    if (line == 0) return Join({file, ": "});
    return Join({file, ", ", LinePrefix(line)});
}

// The text promises that the mark is read as a line end and the rest of the file is kept, so it
// suits only a reader that carries on behind the mark.
std::string tKvl_Lang::StrayEofMark(std::string_view file, int32_t line) const {
    return Join({FileLinePrefix(file, line),
                 "Dateiende-Zeichen ^Z mitten im Text; es wird als Zeilenende gelesen, der Rest der Datei bleibt erhalten."});
}

// A link written without zone and net takes them from an address before it. This message is for
// the case where there is none, and tells the operator that the token stays as it was written.
std::string tKvl_Lang::LinkWithoutZone(std::string_view file, int32_t line, std::string_view context,
                                       std::string_view token) const {
    return Join({FileLinePrefix(file, line), context, ": Link ", token,
                 " ohne Zone und Netz (keine Adresse davor); bleibt unveraendert stehen."});
}

// The text starts in lower case and names no line, so it can follow a prefix such as the one from
// FileLinePrefix. It warns that the lines below the header are ignored up to the next known
// section.
std::string tKvl_Lang::UnknownSection(std::string_view name) const {
    return Join({"unbekannte Section \"[", name, "]\"; ihre Zeilen bis zur naechsten bekannten Section werden nicht ausgewertet."});
}

// Only the one line is given up here; NoOwnAddressLeft is the separate message for having no valid
// address at all.
std::string tKvl_Lang::InvalidOwnAddress(std::string_view text) const {
    return Join({"Ungueltige eigene Adresse \"", text, "\"; die Zeile bleibt nur als Kommentar stehen."});
}

std::string tKvl_Lang::NoOwnAddressLeft() const { return "Keine gueltige eigene Adresse konfiguriert"; }

std::string tKvl_Lang::ConfigDirMissing(std::string_view dir) const {
    return Join({"Das Config-Verzeichnis ", dir, " existiert nicht."});
}

std::string tKvl_Lang::RouteFileMissing(std::string_view file) const {
    return Join({"Die Datei ", file, " existiert nicht; ohne sie ist keine Area konfiguriert."});
}

std::string tKvl_Lang::UnknownKeyword(std::string_view keyword) const {
    return Join({"unbekanntes Schluesselwort \"", keyword, "\""});
}

std::string tKvl_Lang::UnknownPacker(std::string_view name) const {
    return Join({"Unbekannter Packer \"", name, "\""});
}

std::string tKvl_Lang::LineHasComment(int32_t line) const {
    return Join({LinePrefix(line), "enthaelt einen Kommentar"});
}

// The area comes before the line here, while LineInvalidZone takes the line first. The types
// differ, so arguments in the wrong order do not compile.
std::string tKvl_Lang::LineAreaWithoutLinks(std::string_view area, int32_t line) const {
    return Join({LinePrefix(line), area, " enthaelt keine Links"});
}

// Puts the line number before the text of InvalidZone, so the message reads the same with and
// without a line.
std::string tKvl_Lang::LineInvalidZone(int32_t line, std::string_view zone) const {
    return Join({LinePrefix(line), InvalidZone(zone)});
}

std::string tKvl_Lang::InvalidZone(std::string_view zone) const {
    return Join({"\"", zone, "\" stellt keine gueltige Zone dar"});
}

std::string tKvl_Lang::WrongFormat() const { return "Falsches Format"; }

std::string tKvl_Lang::InvalidExtraEntries(std::string_view owner, std::string_view entries) const {
    return Join({"Ungueltige Zusatzeintraege fuer ", owner, ": ", entries});
}

// The keyword is the first argument although the text shows the value first: keyword DAYS with
// value x gives "Ungueltiger Eintrag x fuer DAYS." Both have the same type, so exchanged arguments
// compile and produce a misleading sentence.
std::string tKvl_Lang::InvalidEntry(std::string_view keyword, std::string_view value) const {
    return Join({"Ungueltiger Eintrag ", value, " fuer ", keyword, "."});
}

// The argument order is that of InvalidEntry with the default added at the end. The text announces
// the default as already in use, so the caller must really continue with the value it passes here.
std::string tKvl_Lang::InvalidEntryUseDefault(std::string_view keyword, std::string_view value,
                                              std::string_view defaultValue) const {
    return Join({"Ungueltiger Eintrag ", value, " fuer ", keyword, ". Benutze stattdessen ", defaultValue, "."});
}

std::string tKvl_Lang::InvalidZoneSpec(std::string_view value) const {
    return Join({"Ungueltige Zonenangabe ", value, "."});
}

// The position is printed as it comes, so the caller decides whether counting starts at 0 or 1.
std::string tKvl_Lang::NumberConversionError(std::string_view text, int32_t position) const {
    return Join({"An der Stelle ", Num(position), " trat ein Fehler beim Konvertieren von \"", text,
                 "\" in eine Zahl auf."});
}

// The file name is part of the fixed text, so this message and the next one fit section names from
// ZONES.CFG only.
std::string tKvl_Lang::WrongZonesSectionName(std::string_view name) const {
    return Join({"Falscher Sectionname \"", name, "\" in ZONES.CFG"});
}

std::string tKvl_Lang::WrongZoneNumberInSection(std::string_view name) const {
    return Join({"Falsche Zonennummer im Sectionname \"", name, "\" in ZONES.CFG"});
}

// The alias named is the one that found no room; those accepted earlier stay in force, and the
// caller must have left this one out.
std::string tKvl_Lang::TooManyDomainAliases(std::string_view alias) const {
    return Join({"Zu viele Domain-Aliasses definiert. Das Alias ", alias, " wurde nicht \x81" "bernommen."});
}

// This text and NotImplemented end in a colon and a blank because the caller appends the subject;
// Undefined stands alone.
std::string tKvl_Lang::Invalid() const { return "Ungueltig: "; }
std::string tKvl_Lang::NotImplemented() const { return "noch nicht implementiert: "; }
std::string tKvl_Lang::Undefined() const { return "undefiniert"; }
std::string tKvl_Lang::NoNetmailArea(std::string_view routeFile) const {
    return Join({"Keine Netmailarea konfiguriert: keine NETAREA-Zeile in ", routeFile});
}

std::string tKvl_Lang::DatabaseVersionIncompatible() const {
    return "Die Datenbankversion ist inkompatibel. Benutze Defaults.";
}

std::string tKvl_Lang::NoFreeDataSlot(std::string_view name) const {
    return Join({"Kein verfuegbarer Daten-Platz fuer ", name, " gefunden."});
}

// The common ending of messages about lines that lose their effect. It brings its own semicolon
// and full stop, so it must be the last piece, and the text before it must not end in punctuation.
std::string tKvl_Lang::LineKeptAsComment() const { return "; die Zeile bleibt nur als Kommentar stehen."; }

// A new NAME line while the previous block is still open costs a link: the text says that it is
// not created and that its line survives only as a comment.
std::string tKvl_Lang::UsersEndMissingBeforeName() const {
    return "END fehlt vor dieser NAME-Zeile: ihr Link wird nicht angelegt, die Zeile bleibt nur als Kommentar stehen.";
}

std::string tKvl_Lang::UsersEmptyLineInBlock() const {
    return Join({"leere Zeile vor dem END des Blocks", LineKeptAsComment()});
}

// Empty entries are reported as " (nicht angezeigt)", so a caller can announce extra words without
// revealing them. With entries "a b" the middle part reads ": a b". In the empty case the entries
// piece that follows adds nothing.
std::string tKvl_Lang::UsersExtraEntries(std::string_view keyword, std::string_view entries) const {
    return Join({"Ungueltige Zusatzeintraege fuer ", keyword, entries.empty() ? " (nicht angezeigt)" : ": ", entries,
                 "; sie bleiben nur als Kommentar stehen."});
}

std::string tKvl_Lang::UsersLinkWithoutAddress() const {
    return "keine gueltige Adresse: der Link bekommt keine Zeile in den Node- und Passwortdateien der Mailer und "
           "Tosser und keinen Zugang zu Areas.";
}

// This text and the two after it differ in what happens to the word. An invalid option is
// discarded, whereas an unknown option or a stray word stays in the area's comment. Choose the one
// that matches what the caller does.
std::string tKvl_Lang::InvalidOptionDropped(std::string_view tag, std::string_view option) const {
    return Join({tag, ": Ungueltige Option ", option, "; sie wird verworfen."});
}

std::string tKvl_Lang::UnknownOptionKept(std::string_view tag, std::string_view option) const {
    return Join({tag, ": Unbekannte Option ", option, "; sie bleibt im Kommentar der Area stehen."});
}

std::string tKvl_Lang::StrayWordKept(std::string_view tag, std::string_view word) const {
    return Join({tag, ": ", word, " ist weder Link noch Option noch Beschreibung; es bleibt im Kommentar der Area stehen."});
}

// For the mail file the text also names the three keywords allowed outside a group. With mail
// false that piece is an empty string, and the sentence runs straight on into the common ending.
std::string tKvl_Lang::RouteLineOutsideGroup(std::string_view word, bool mail) const {
    return Join({"\"", word, "\" steht ausserhalb eines GROUP-Blocks",
                 mail ? " und ist weder NETAREA, BADAREA noch DUPEAREA" : "", LineKeptAsComment()});
}

std::string tKvl_Lang::RouteLineNoArea(std::string_view group, std::string_view word) const {
    return Join({"GROUP ", group, ": \"", word, "\" ist weder Area-Tag noch Schluesselwort", LineKeptAsComment()});
}

// UnknownKeyword already puts the keyword in quotes, so none are added here.
std::string tKvl_Lang::RouteUnknownGroupKeyword(std::string_view group, std::string_view keyword) const {
    return Join({"GROUP ", group, ": ", UnknownKeyword(keyword), LineKeptAsComment()});
}

// The keyword forms the first half of a compound word: for a keyword ABC the text begins
// "ABC-Zeilen".
std::string tKvl_Lang::RouteLineNotImplemented(std::string_view keyword) const {
    return Join({keyword, "-Zeilen werden nicht ausgewertet", LineKeptAsComment()});
}

// The first definition of an area wins: the line being reported is the one that loses its effect.
std::string tKvl_Lang::RouteAreaTwice(std::string_view tag) const {
    return Join({"Area ", tag, " steht schon weiter oben", LineKeptAsComment()});
}

// Here the later line wins, the reverse of RouteAreaTwice. earlierLine is the number of the line
// that was overridden; the number of the current line is not in the text and has to come from a
// prefix.
std::string tKvl_Lang::RouteSpecialLineTwice(std::string_view keyword, int32_t earlierLine) const {
    return Join({keyword, " steht zweimal: diese Zeile gilt, die aus Zeile ", Num(earlierLine),
                 " bleibt nur als Kommentar stehen."});
}

// An area without a path is not an error in the file itself: its entry stays, but it is left out
// of the files written for the other programs. AreaWithoutPathTakesNoLink covers an attempt to
// link such an area.
std::string tKvl_Lang::RouteAreaWithoutPath(std::string_view tag) const {
    return Join({"Area ", tag, " ohne Pfad: sie bleibt so in der Datei stehen, kommt aber in keine Datei der "
                 "anderen Programme."});
}

std::string tKvl_Lang::AreaWithoutPathTakesNoLink(std::string_view tag) const {
    return Join({"Area ", tag, " ohne Pfad: sie bekommt keinen Link (die Zeile bleibt, wie sie ist)."});
}

// ---- I/O and file errors ----

std::string tKvl_Lang::IOErrorAtStart(int32_t code) const {
    // The number is printed in full, but the explanation is looked up with an eight-bit code. The
    // two agree only for codes from 0 to 255, which is the range to pass. Code 5 gives "I/O-Error
    // #5 (Zugriff auf Datei verweigert) am Anfang".
    return Join({"I/O-Error #", Num(code), " (", RunErrorText(static_cast<uint8_t>(code)), ") am Anfang"});
}

std::string tKvl_Lang::IOErrorAtEnd(int32_t code) const {
    return Join({"I/O-Error #", Num(code), " (", RunErrorText(static_cast<uint8_t>(code)), ") am Ende"});
}

// This and the next three take the file from ErrorFileName, which must therefore name the failing
// file before the call. The wording comes from the variants that take the name as an argument.
std::string tKvl_Lang::FileCloseError(int32_t code) const { return CloseError(ErrorFileName, code); }
std::string tKvl_Lang::FileCreateError(int32_t code) const { return CreateError(ErrorFileName, code); }
std::string tKvl_Lang::FileOpenError(int32_t code) const { return OpenError(ErrorFileName, code); }
std::string tKvl_Lang::FileReadError(int32_t code) const { return ReadError(ErrorFileName, code); }

std::string tKvl_Lang::FileTooLarge(std::string_view file, uint64_t limit) const {
    // The shift turns bytes into whole MiB and rounds down: 67108864 gives 64, and a limit below
    // 1048576 would show as 0. After the shift the value always fits the signed type.
    return Join({"Die Datei ", file, " ist groesser als ", Num(static_cast<int64_t>(limit >> 20)),
                 " MiB und wird nicht gelesen."});
}

// Only the number of the error appears, without the explanation that IOErrorAtStart adds.
std::string tKvl_Lang::FileNotUsable(std::string_view file, int32_t code) const {
    return Join({"Die Datei ", file, " steht nicht zur Verwendung von Korvalin zur Verfuegung. Fehler #", Num(code),
                 "."});
}

// rc keeps its sign in the text. With a result of ExecProgram this tells the cases apart: -2 means
// that the program was not found, another negative value that starting it failed, and a positive
// one is its own exit code.
std::string tKvl_Lang::ExecFailed(std::string_view command, int32_t rc) const {
    return Join({"\"", command, "\" konnte nicht ausgefuehrt werden (rc=", Num(rc), ")."});
}

// ---- addresses, users, areas, groups ----

std::string tKvl_Lang::AKANotFound(std::string_view aka) const { return Join({"AKA ", aka, " nicht gefunden."}); }

std::string tKvl_Lang::AKAHasNoUser(std::string_view aka) const {
    return Join({"Der AKA ", aka, " ist kein User zugeordnet."});
}

// Adds the place of the problem to the text of AKANotFound, which already ends in a full stop.
std::string tKvl_Lang::AKANotFoundIn(std::string_view context, std::string_view aka) const {
    return Join({context, ": ", AKANotFound(aka)});
}

std::string tKvl_Lang::AKAAlreadyInUse(std::string_view aka) const {
    return Join({"Die AKA ", aka, " ist schon in Benutzung"});
}

std::string tKvl_Lang::OwnAKANotFound(std::string_view aka) const {
    return Join({"Eigene AKA ", aka, " nicht gefunden."});
}

// The number is the only variable part, so the length is bounded and the text needs no shortening.
std::string tKvl_Lang::NoOwnAKAForZone(int32_t zone) const {
    return "Keine eigene AKA fuer Zone " + Num(zone) + " gefunden.";
}

std::string tKvl_Lang::InvalidAKA(std::string_view context, std::string_view aka) const {
    return Join({context, ": Ungueltige AKA ", aka, "."});
}

std::string tKvl_Lang::InvalidFlagAtAKA(std::string_view context, std::string_view aka, char flag) const {
    // A char does not convert to a view and has no terminating zero, so the view is built from its
    // address with length 1. It points at the parameter, which outlives the call to Join.
    return Join({context, ": Ungueltiges Flag ", std::string_view(&flag, 1), " bei AKA ", aka, "."});
}

std::string tKvl_Lang::InvalidFlag(std::string_view context, std::string_view flag) const {
    return Join({context, ": Ungueltiges Flag ", flag, "."});
}

std::string tKvl_Lang::InvalidSenderAKA(std::string_view context, std::string_view value) const {
    return Join({context, ": Ungueltige Absende-AKA-Angabe: ", value, "."});
}

std::string tKvl_Lang::NoAKAGiven(std::string_view context, std::string_view value) const {
    return Join({context, ": Keine AKA angeben: ", value, "."});
}

std::string tKvl_Lang::AreaCreated(std::string_view area) const { return Join({"Die Area ", area, " wurde erstellt"}); }
std::string tKvl_Lang::AreaNotFound(std::string_view area) const { return Join({"Area ", area, " nicht gefunden."}); }

std::string tKvl_Lang::AreaWithoutPathTakesNoFile(std::string_view area) const {
    return Join({"Area ", area, " hat keinen Pfad und nimmt keine Datei auf."});
}

std::string tKvl_Lang::FileGroupNotFound(std::string_view group) const {
    return Join({"File-Gruppe/Division \"", group, "\" nicht gefunden."});
}

std::string tKvl_Lang::MailGroupNotFound(std::string_view group) const {
    return Join({"Mail-Gruppe/Division \"", group, "\" nicht gefunden."});
}

std::string tKvl_Lang::UsersSystem(std::string_view name) const { return Join({name, "s System"}); }

std::string tKvl_Lang::UserNotFound(std::string_view user) const {
    return Join({"Der User ", user, " konnte nicht gefunden werden."});
}

std::string tKvl_Lang::UserNoAccessToArea(std::string_view user, std::string_view area) const {
    return Join({"Der User ", user, " hat keinen Zugriff auf die Area ", area, "."});
}

std::string tKvl_Lang::UserNotAPoint() const { return "User ist nicht als Point definiert"; }

std::string tKvl_Lang::UserBusyWaiting(std::string_view user) const {
    return Join({"Der User ", user, " ist gerade busy. Warte... "});
}

std::string tKvl_Lang::WaitingEnded() const { return "Warten beendet"; }

// rc is shown as a bare number because its meaning depends on the routine that failed;
// RunErrorText is not consulted.
std::string tKvl_Lang::AreaCreateFailed(std::string_view area, int32_t rc) const {
    return Join({"Die Area ", area, " konnte nicht erstellt werden (rc=", Num(rc), ")."});
}

std::string tKvl_Lang::AreaWriteFailed(std::string_view area, int32_t rc) const {
    return Join({"Beim Schreiben in die Area ", area, " trat ein Fehler auf (rc=", Num(rc), ")."});
}

// The area is the first argument although the path comes first in the sentence. The message
// announces that the directory is being created and does not do it.
std::string tKvl_Lang::AreaPathCreated(std::string_view area, std::string_view path) const {
    return Join({"Der Areapfad ", path, " zur Area ", area, " wurde nicht gefunden. Er wird erstellt."});
}

std::string tKvl_Lang::PostingFromFile(std::string_view file) const {
    return Join({"Poste Nachricht aus File ", file, "."});
}

std::string tKvl_Lang::LinkedAnyway() const { return "Trotzdem gelinked."; }

// ---- run start and end ----

std::string tKvl_Lang::EndedNormally() const { return Join({ProgramId, " normal beendet"}); }

// Every item except the first gets a comma before it, so {"A", "B"} ends in "A, B" without a
// trailing separator. The list is not shortened here, but it is when passed on to EndedInfo. An
// empty list would leave the introduction without any content, so call this only when something
// was left over.
std::string tKvl_Lang::WorkLeftInformation(const std::vector<std::string> &items) const {
    std::string text = "Wegen Systemfehlern fuer den naechsten Lauf liegen geblieben: ";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text;
}

// The information stands before the exit code and the length limit covers both, so keep it short
// enough to leave room for the code.
std::string tKvl_Lang::EndedInfo(std::string_view info, int32_t exitCode) const {
    return Join({ProgramId, " beendet!", CRLF, "Information.: ", info, CRLF, "Exit-Code...: ", Num(exitCode)});
}

std::string tKvl_Lang::EndedWithError(std::string_view info, int32_t runError, uint32_t address,
                                       std::string_view sourceFile, int32_t line) const {
    // The run error appears as a number without its text. The address is written in hexadecimal
    // with a width of 8, enough for all 32 bits.
    std::string text = std::string(ProgramId) + " wegen Fehler abgebrochen!" + std::string(CRLF) +
                       "Information....: " + std::string(info) + std::string(CRLF) + "Laufzeitfehler.: " +
                       Num(runError) + std::string(CRLF) + "Addresse.......: " + HexStr(address, 8);
    if (line != 0)
        text += std::string(CRLF) + "Quellcodedatei.: " + std::string(sourceFile) + std::string(CRLF) +
                "Zeile..........: " + Num(line);
    // The cut comes after the optional lines, so the limit holds for the longer form as well.
    return CutStr(text);
}

std::string tKvl_Lang::LogStarted() const { return Join({ProgramId, " - Log gestartet."}); }
std::string tKvl_Lang::LogEnded() const { return "Log beendet."; }
std::string tKvl_Lang::LogStartFailed() const { return "Log konnte nicht gestartet werden."; }
std::string tKvl_Lang::LogClosedOnError() const { return " !! Log wird aufgrund eines Fehlers geschlossen !!"; }

// The singular is a complete sentence, while the other form ends in a colon so that the names can
// follow. A count of 0 would also announce a list, so the caller should ask only when something is
// left.
std::string tKvl_Lang::ProcsLeftInBuffer(int32_t count) const {
    if (count == 1) return "Noch eine Proc im Puffer.";
    return "Noch " + Num(count) + " Procs im Puffer:";
}

std::string tKvl_Lang::InitStarted() const { return "Initialisierung: gestartet"; }
std::string tKvl_Lang::InitFinished() const { return "Initialisierung: fertig"; }
std::string tKvl_Lang::ShutdownStarted() const { return "Beenden: gestartet"; }
std::string tKvl_Lang::UndefinedProgramEnd() const { return "Undefiniertes Programmende"; }
std::string tKvl_Lang::InternalErrorText() const { return "SCHWERER_AUSNAHMEFEHLER:_BUG_IM_PROGRAMM!"; }
std::string tKvl_Lang::ErrorPrefix() const { return "Fehler: "; }
std::string tKvl_Lang::ParameterProcessing() const { return "Parameterverarbeitung"; }

std::string tKvl_Lang::UnknownParameter(std::string_view param) const {
    return Join({"Unbekannter Parameter \"", param, "\"."});
}

std::string tKvl_Lang::UnknownParameterFor(std::string_view command, std::string_view param) const {
    return Join({"Unbekannter Parameter \"", param, "\" fuer ", command, "."});
}

// The command appears twice: once as the subject and once in the hint to call it with /? for help.
std::string tKvl_Lang::TooFewParameters(std::string_view command) const {
    return Join({"Zu wenig Paramter fuer ", command, ". Bitte ", command, " /? fuer Hilfe aufrufen"});
}

std::string tKvl_Lang::Arrow(std::string_view from, std::string_view to) const { return Join({from, " --> ", to}); }
std::string tKvl_Lang::ReadingForwardLists() const { return "Lese Forwarding-Listen..."; }
std::string tKvl_Lang::Finished() const { return "fertig"; }
std::string tKvl_Lang::DravoTicNotConfigured() const { return "DravoTic ist nicht konfiguriert."; }

// ---- generated files ----

std::string tKvl_Lang::CreatedByLine(std::string_view prefix) const {
    // The clock is read once, so all fields belong to the same moment. Separate reads around
    // midnight could combine the old date with the new time.
    tLocalTime t = Platform().LocalNow();
    std::string stamp = Two(t.Day) + "." + Two(t.Month) + "." + Two(t.Year) + " " + Two(t.Hour) + ":" + Two(t.Minute);
    // The prefix goes in front unchanged, so the caller can pass the comment sign of the file it
    // writes. With "; " at 9:07 on 5 March 2026 the line begins "; created 05.03.26 09:07 by ".
    return Join({prefix, "created ", stamp, " by ", CreatorId});
}

// ---- configuration comments ----

std::string tKvl_Lang::DescTplKillPub() const {
    return "Template fuer's oeffentliche Bekanntgeben der geloeschten Echos";
}
std::string tKvl_Lang::DescDays() const { return "Haltezeit in Tagen - 0=unbegrenzt"; }
std::string tKvl_Lang::DescMax() const {
    return "Die Anzahl der maximal in einer Area zu speichernden Files bzw. Mails - 0=unbegrenzt";
}
// Zero means "none" here, whereas in DescDays and DescMax it means "unlimited". These texts only
// explain a setting; the code that uses the setting must treat zero accordingly.
std::string tKvl_Lang::DescSkip() const {
    return "Die Nachrichten, die beim Aufraeumen uebersprungen werden sollen - 0=keine";
}
std::string tKvl_Lang::DescStorage() const { return "Der Messagebasetyp"; }
std::string tKvl_Lang::DescStoragePassthrough() const {
    return "Der Messagebasetyp, mit Hilfe dessen die MSGIDs von Messages in Passthrough-Areas gespeichert werden";
}
std::string tKvl_Lang::DescConfigDir() const { return "Das Verzeichnis der *.CFG-Files"; }
std::string tKvl_Lang::DescDataDir() const { return "Das Verzeichnis der Korvalin-Daten-Files"; }
std::string tKvl_Lang::DescSecureInboundDir() const { return "Das Secure-Inbound-Verzeichnis"; }
std::string tKvl_Lang::DescUnsecureInboundDir() const { return "Das UnSecure-Inbound-Verzeichnis"; }
std::string tKvl_Lang::DescProgramDir() const { return "Das Korvalin-Verzeichnis"; }
std::string tKvl_Lang::DescOutboundDir() const { return "Das OutBound-Verzeichnis"; }
std::string tKvl_Lang::DescTextDir() const { return "Das Verzeichnis der Korvalin-Text-Files"; }
std::string tKvl_Lang::DescWorkDir() const { return "Das Arbeitsverzeichnis"; }
std::string tKvl_Lang::DescCheckCRC() const {
    return "Ob bei den eingehenden Files ein CRC32-Check durchgefuehrt werden soll";
}
// The umlauts are single code-page bytes, so the result is not valid UTF-8 and must be converted
// before it goes to a UTF-8 terminal or file.
std::string tKvl_Lang::DescCheckSeenBy() const {
    return "Ob bei den eingehenden Files ein \x9A" "berpruefung der SeenBys durchgef\x81" "hrt werden soll";
}
std::string tKvl_Lang::DescCheckSize() const {
    return "Ob bei den eingehenden Files ein \x9A" "berpruefung der Groesse (TIC-SIZE mit der wirklichen Groesse) "
           "durchgefuehrt werden soll";
}
std::string tKvl_Lang::DescCheckTimeStamp() const {
    return "Ob bei den eingehenden Files ein TimeStamp-Vergleich durchgefuehrt werden soll";
}
std::string tKvl_Lang::DescTicThruDir() const {
    return "Das Verzeichnis, in das die an die Downlinks gesendeten TICs, TACs und die passthrough-files reinkommen";
}
// The general directory for rejected TICs. The three descriptions that follow belong to separate
// directories for particular causes: unknown area, missing file and wrong CRC.
std::string tKvl_Lang::DescBadFilesDir() const {
    return "Das Verzeichnis, in das die TICs (ggf. Files) verschoben werden, bei denen etwas nicht stimmt.";
}
std::string tKvl_Lang::DescBadFilesAreaNotFoundDir() const {
    return "Verzeichnis extra fuer TICs von Files mit nicht vorhandener Area.";
}
std::string tKvl_Lang::DescBadFilesFileNotFoundDir() const {
    return "Verzeichnis extra fuer TICs ohne dazugehoeriges File.";
}
std::string tKvl_Lang::DescBadFilesWrongCRCDir() const {
    return "Verzeichnis extra fuer TICs von Files mit falscher CRC.";
}
std::string tKvl_Lang::DescDupesDir() const { return "Das Verzeichnis, in dem die doppelten Dateien reinkommen"; }
std::string tKvl_Lang::DescFileBaseCompiler() const { return "FileBaseCompiler - z.B. von Maximus oder Maxlist"; }
std::string tKvl_Lang::DescLogFile() const { return "Der Name der LogDatei"; }
std::string tKvl_Lang::DescLogToScreen() const { return "Welche Log-Eintrage sollen auf dem Schirm zu sehen sein?"; }
std::string tKvl_Lang::DescLogStyle() const { return "Der Stil der LogDatei"; }
std::string tKvl_Lang::DescMiscSection() const { return "verschiedene Einstellungen"; }
std::string tKvl_Lang::DescCity() const { return "die Stadt, in der sich das System befindet"; }
std::string tKvl_Lang::DescBBSName() const { return "Der Name des ganzen Systems/Mailbox"; }
std::string tKvl_Lang::DescOrigin() const {
    // Adjacent literals are joined without anything between them, so the blank at the end of the
    // first one is what keeps the words apart.
    return "Der Default-Origin. Wird als letzte Moeglichkeit genommen, wenn sonst kein anderer konfiguriert ist bzw. "
           "nicht konfiguriert werden kann.";
}
std::string tKvl_Lang::DescPacker() const { return "Der Default-Packer"; }
std::string tKvl_Lang::DescSysopName() const { return "Dein Name"; }
std::string tKvl_Lang::DescMaxMsgSize() const { return "Die maximale Groesse von neu erstellten Nachrichten"; }
std::string tKvl_Lang::DescEchoTossLog() const {
    return "In diese Datei werden alle Mailareanamen geschrieben, in die neue Mails gepostet werden.";
}
// A stand-by text for a setting that has no description of its own.
std::string tKvl_Lang::NoDescriptionComplain() const {
    return "Keine Beschreibung verfuegbar. Bitte bei ZarUve beschweren!";
}

// ---- files, TIC processing, hatching ----

std::string tKvl_Lang::NoDescriptionForFile(std::string_view file) const {
    return Join({"Fuer die Datei ", file, " konnte keine Beschreibung gefunden werden."});
}

std::string tKvl_Lang::TicUnreadable() const {
    return "Das TIC konnte nicht gelesen werden. Es findet keine Bearbeitung statt.";
}

// The percentage is rounded to a whole number, halves away from zero: 1 of 8 is 12.5 and shows as
// 13. Multiplying in double avoids the overflow that count * 100 could cause in 32 bits.
std::string tKvl_Lang::FileIdxKeysUnassigned(int32_t count, int32_t total) const {
    // A total of 0 shows 0% rather than dividing by zero.
    int64_t percent = total == 0 ? 0 : std::llround(static_cast<double>(count) * 100.0 / total);
    return "Es konnten " + Num(count) + " von " + Num(total) + " (" + Num(percent) +
           "%) FileIDX-Schluessel nicht zugeordnet werden.";
}

// The width of 8 matches a 32-bit checksum, four bits to each digit.
std::string tKvl_Lang::WrongCRC(uint32_t crc) const { return "Falsche CRC-Summe " + HexStr(crc, 8); }

// Only the real size is given, because "SIZE above" points to the value the reader has already
// seen. The note therefore has to stand below the TIC's own lines.
std::string tKvl_Lang::FileSizeMismatch(int64_t size) const { return "FileSize " + Num(size) + " <> SIZE above"; }

std::string tKvl_Lang::TimeStampMismatch(int64_t fileTime, int64_t ticTime) const {
    // The file's time is shown both as a number and as a date, the TIC's only as a date, since its
    // number is expected in the DATE line above. Both go through the same local conversion and can
    // be compared by eye.
    return Join({"TimeStamp ", Num(fileTime), StampWithSeconds(fileTime), " <> DATE above", StampWithSeconds(ticTime),
                 "."});
}

std::string tKvl_Lang::InvalidTicTimeStamp(int64_t time) const {
    // The raw number is printed beside the date because an invalid time may convert to a date that
    // tells the reader little.
    return Join({"Die Timestampangabe ", Num(time), StampWithMinutes(time), " im TIC ist ungueltig"});
}

std::string tKvl_Lang::Renamed(std::string_view name) const { return Join({"renamed ", name}); }

std::string tKvl_Lang::FormatKBytes(int64_t size) const {
    // Whole KiB, a half going to the even neighbour; done in integers so large sizes stay exact.
    bool negative = size < 0;
    // The negation is done in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart and -size would overflow. Subtracting from 0 gives the right magnitude, 2^63,
    // even then.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(size) : static_cast<uint64_t>(size);
    uint64_t k = magnitude / 1024;
    uint64_t rest = magnitude % 1024;
    // An exact half rounds up only when k is odd: 1536 bytes are 1 KiB and 512, giving 2, while
    // 2560 bytes are 2 KiB and 512 and stay 2. A remainder of 513 or more always rounds up.
    if (rest > 512 || (rest == 512 && (k & 1) != 0)) ++k;
    std::string digits = std::to_string(k);
    const std::string separator = ThousandsSeparator();
    // Working from the right leaves the positions still to come unchanged by an insertion. For
    // "1234567" p goes from 7 to 4 and then to 1, giving "1'234'567". The test p > 3 keeps a
    // separator from landing before the first digit, so "123" stays as it is.
    for (std::size_t p = digits.size(); p > 3;) {
        p -= 3;
        digits.insert(p, separator);
    }
    // A small negative size that rounds to zero gets no sign: -100 gives "0k" and not "-0k".
    return (negative && k != 0 ? "-" : "") + digits + "k";
}

// FormatKBytes inserts this as a string, so a longer or empty separator works as well.
std::string tKvl_Lang::ThousandsSeparator() const { return "'"; }
std::string tKvl_Lang::NoMatchingFiles() const { return "Keine passenden Dateien gefunden."; }
std::string tKvl_Lang::NoMatchingAreas() const { return "Keine passenden Areas gefunden."; }
// Hatching has its own method but shares the wording, so the two can be given different texts
// without touching the callers.
std::string tKvl_Lang::HatchNoMatchingFiles() const { return NoMatchingFiles(); }
std::string tKvl_Lang::FilesBbsNotHatchable() const { return "FILES.BBS darf nicht gehatched werden!"; }
// "Sie" refers to a file mentioned just before, so this sentence only makes sense after another
// one, such as FileExistsInTargetArea.
std::string tKvl_Lang::ThereforeNotHatched() const { return "Sie wurde deshalb nicht gehatched."; }
std::string tKvl_Lang::FileExistsInTargetArea() const { return "Die Datei existiert schon in der Zielarea"; }
std::string tKvl_Lang::TicStatisticsTitle() const { return "Statistik der verarbeiteten Tics"; }
std::string tKvl_Lang::TicAreaNotFound() const { return "Area nicht gefunden"; }
std::string tKvl_Lang::TicFileNotFound() const { return "Datei nicht gefunden"; }
std::string tKvl_Lang::TicUnknownSenderAKA() const { return "Unbekannte Absender-AKA"; }
std::string tKvl_Lang::TicDupe() const { return "Datei ist ein Dupe"; }
std::string tKvl_Lang::TicTargetNotOwnAKA() const { return "Ziel-AKA ist keine eigene AKA"; }
std::string tKvl_Lang::TicSenderNotLinked() const { return "Der Absender ist ueberhaupt nicht gelinked"; }
std::string tKvl_Lang::TicSenderMayNotSend() const { return "Der Absender darf nichts in diese Area senden"; }
std::string tKvl_Lang::TicProcessedOK() const { return "TIC erfolgreich verarbeitet"; }

// ---- mails split into parts ----

std::string tKvl_Lang::ContinuedFromLastPage(int32_t part, int32_t total) const {
    // Parts count from 1. The first has nothing before it and gets an empty text, which the caller
    // can append without a test.
    return part > 1 ? " > Fortsetzung von letzter Seite" : "";
}

std::string tKvl_Lang::EndOfPart(int32_t part, int32_t total) const {
    // This line brings its own line end, unlike ContinuedFromLastPage. Part 2 of 3 gives " > Ende
    // Teil 2 von 3" and CR LF.
    return " > Ende Teil " + Num(part) + " von " + Num(total) + std::string(CRLF);
}

// ---- fix requests, lists, deletion ----

std::string tKvl_Lang::CannotCreateList() const { return "Es kann keine Liste erstellt werden."; }
std::string tKvl_Lang::CommandEcho(std::string_view command) const { return Join({"Kommando ", command, ":"}); }

std::string tKvl_Lang::CommandInSubject(std::string_view command) const {
    return Join({"Kommando ", command, " im Betreff:"});
}

std::string tKvl_Lang::UnknownCommand(std::string_view command) const {
    // Without a command the sentence ends early, since a pair of empty quotes would tell the
    // reader nothing.
    if (command.empty()) return "Unbekannter Befehl";
    return Join({"Unbekannter Befehl ", Quoted(command)});
}

// The text names no command and starts in lower case, so it can stand behind the colon of
// CommandEcho.
std::string tKvl_Lang::CommandNotImplemented(std::string_view) const { return "noch nicht implementiert."; }
std::string tKvl_Lang::AreaDeleted() const { return "Area wurde geloescht"; }

std::string tKvl_Lang::DeletedBy(std::string_view name, std::string_view aka) const {
    return Join({"geloescht von ", name, "@", aka});
}

// forUser chooses between the areas of the user as a whole and those of the one AKA that asked.
// Here the AKA is an addition: "dir" becomes "dir mit deiner AKA".
std::string tKvl_Lang::OrderableListFollows(bool forUser) const {
    return Join({"Eine Liste mit allen dir", forUser ? "" : " mit deiner AKA",
                 " verf\x81" "gbaren, von meinem System bestellbaren Areas kommt in einer separaten Mail"});
}

std::string tKvl_Lang::AvailableListFollows(bool forUser) const {
    return Join({"Eine Liste mit allen dir", forUser ? "" : " mit deiner AKA",
                 " verf\x81" "gbaren Areas kommt in einer separaten Mail"});
}

// In this list and the next one the AKA replaces "dir" instead of following it, because the German
// sentence is built differently.
std::string tKvl_Lang::LinkedListFollows(bool forUser) const {
    return Join({"Eine Liste mit allen ", forUser ? "dir" : "auf deine AKA",
                 " aufgeschalteten Areas kommt in einer separaten Mail"});
}

std::string tKvl_Lang::UnlinkedListFollows(bool forUser) const {
    return Join({"Eine Liste mit allen ", forUser ? "dir" : "deiner AKA",
                 " nicht aufgeschalteten und verf\x81" "gbaren Areas kommt in einer separaten Mail"});
}

std::string tKvl_Lang::HelpFollows() const {
    return "Mail mit einer kurzen Erkl\x84" "rung aller *fix-Befehle kommt in einer separaten Mail";
}

std::string tKvl_Lang::ForcedArea() const { return "forced Area"; }

// Turns the bits of a link state into words separated by commas. 0xAB has 0x80, 0x20, 0x08 and
// both low bits set and gives "notify, TAC, aktiv, (uplink)". Bit 0x40 has no influence on the
// text.
std::string tKvl_Lang::LinkStateText(uint8_t state) const {
    // Passive outranks everything else: 0x87 gives just "passiv", although the uplink bit and both
    // direction bits are set.
    if (state & 0x04) return "passiv";
    std::string text;
    if (state & 0x20) text += "notify, ";
    // The two bits are compared together as one field. Only 0x08 or 0x10 alone adds a word;
    // neither bit, or both at once, adds nothing.
    if ((state & 0x18) == 0x08) text += "TAC, ";
    if ((state & 0x18) == 0x10) text += "File-only, ";
    // The two low bits are the directions: both mean active, one alone read-only or write-only,
    // none switched off. Each branch adds a word, so the text is never empty after this point.
    switch (state & 0x03) {
        case 0x03: text += "aktiv, "; break;
        case 0x01: text += "read-only, "; break;
        case 0x02: text += "write-only, "; break;
        default: text += "abgeschaltet, "; break;
    }
    if (state & 0x80) text += "(uplink), ";
    // Every word was added with a comma and a blank behind it, and this removes the last pair. The
    // switch above guarantees at least those two characters; on an empty text the subtraction
    // would wrap around.
    text.resize(text.size() - 2);
    return text;
}

// The total is printed as the caller counted it and not added up from the other fields, so the
// caller must keep them consistent. The labels are filled with dots to equal width so that the
// numbers line up. The text is not shortened, which would cost it its last lines.
std::string tKvl_Lang::EchoSummary(const tEchoCounts &counts) const {
    std::string crlf(CRLF);
    return "\x9A" "bersicht \x81" "ber die aufgef\x81" "hrten Echos:" + crlf + crlf +
           "nicht gelinked: " + Num(counts.NotLinked) + crlf +
           "passiv........: " + Num(counts.Passive) + crlf +
           "aktiv.........: " + Num(counts.Active) + crlf +
           "read-only.....: " + Num(counts.ReadOnly) + crlf +
           "write-only....: " + Num(counts.WriteOnly) + crlf +
           std::string(27, '.') + crlf +
           "insgesamt.....: " + Num(counts.Total) + crlf;
}

std::string tKvl_Lang::EchoDeletedReason(std::string_view tag, std::string_view reason) const {
    return Join({"Echo ", tag, " geloescht. Grund: \"", reason, "\"."});
}

std::string tKvl_Lang::KilledEchoLine(std::string_view tag, std::string_view reason) const {
    // A tag without a reason is returned unpadded, so the line has no trailing blanks.
    if (reason.empty()) return CutStr(std::string(tag));
    // Padding to 20 and one more blank make the reasons start in the same column for tags of up to
    // 20 characters. Such a head is 21 long and leaves 57 of the 78 columns for the reason.
    std::string head = PadBlanksRight(std::string(tag), 20) + " ";
    // The lengths are unsigned: with a head of 80, 78 - 80 would wrap to a huge number and let the
    // whole reason through. The test gives 0 instead.
    std::size_t room = head.size() < 78 ? 78 - head.size() : 0;
    // A reason shorter than the room is taken whole; a longer one is cut at the right edge without
    // any mark.
    return Join({head, reason.substr(0, room)});
}

std::string tKvl_Lang::NoAreasFound() const { return "Keine Areas gefunden."; }
std::string tKvl_Lang::FixUserNotFound() const { return "User nicht gefunden"; }
std::string tKvl_Lang::WrongPassword() const { return "Falsches Passwort"; }
std::string tKvl_Lang::AccessDenied() const { return "Zugriff verweigert."; }
std::string tKvl_Lang::RescanActivated() const { return "Rescan aktiviert."; }
std::string tKvl_Lang::AreasProcessedTotal(int32_t count) const { return "insgesamt " + Num(count) + " Areas bearbeitet."; }
std::string tKvl_Lang::AreasFoundTotal(int32_t count) const { return "insgesamt " + Num(count) + " Areas gefunden."; }

std::string tKvl_Lang::NotEnabledForAreaManagement() const {
    return "Du bist hier nicht fuer die Areaverwaltung freigeschalten.";
}

// A request for all areas must be written "+*"; a lone "*" is answered with this text.
std::string tKvl_Lang::StarNeedsPlus() const {
    return "Bei *-Anforderungen muss zwingend \"+*\" statt nur \"*\" angegeben werden!";
}

}  // namespace korvalin
