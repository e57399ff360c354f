// File-error texts: quoting, the code in parentheses or after "Fehler #", and the 255-byte bound.

#include <gtest/gtest.h>

#include "foundation/kvl_lang.h"
#include "foundation/language.h"

namespace korvalin {
namespace {

// Got is filled while the table is being built, so the texts already exist when the loop starts,
// and a mismatch in one row does not keep the later rows from being compared.
struct tCase {
    const char *Name;
    std::string Got;
    std::string Want;
};

// The wording is not uniform, and the table pins that down: Delete, Close, Create, Open and Read
// quote the file name, while Copy, Rename, SetTime, Write and NotFound leave it bare. The two
// directory texts end in "Fehler #n." without parentheses.
TEST(TextsLanguage, EveryFileErrorText) {
    tLanguage l;
    const tCase cases[] = {
        {"ChDir", l.ChDirError("/fido/in", 3),
         "In das Verzeichnis /fido/in konnte nicht gewechselt werden. Fehler #3."},
        {"DirNotUsable", l.DirNotUsable("/fido/out", 5),
         "Das Verzeichnis /fido/out steht nicht zur Verwendung von Korvalin zur Verfuegung. Fehler #5."},
        {"NoDescription", l.NoDescription(), "Keine Beschreibung verfuegbar."},
        {"Delete", l.DeleteError("a.tic", 5), "Die Datei \"a.tic\" konnte nicht geloescht werden (Fehler #5)."},
        {"Close", l.CloseError("a.tic", 6), "Die Datei \"a.tic\" konnte nicht geschlossen werden (Fehler #6)."},
        {"Copy", l.CopyError("a", "b", -1), "Die Datei a konnte nicht nach b kopiert werden (Fehler #-1)."},
        {"Create", l.CreateError("x.cfg", 3), "Die Datei \"x.cfg\" konnte nicht erstellt werden (Fehler #3)."},
        {"Open", l.OpenError("A.CFG", 2), "Die Datei \"A.CFG\" konnte nicht geoeffnet werden (Fehler #2)."},
        {"Read", l.ReadError("A.CFG", 100), "Aus der Datei \"A.CFG\" konnte nicht gelesen werden (Fehler #100)."},
        {"Rename", l.RenameError("a", "b", 17), "Die Datei a konnte nicht nach b umbenannt werden (Fehler #17)."},
        {"SetTime", l.SetTimeError("f", 5), "Der Datei f konnte kein neuer TimeStamp zugewiesen werden (Fehler #5)."},
        {"Write", l.WriteError("f", 101), "In die Datei f konnte nicht geschrieben werden (Fehler #101)."},
        {"NotFound", l.FileNotFound("f"), "Die Datei f konnte nicht gefunden werden."},
    };
    for (const tCase &c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
}

TEST(TextsLanguage, LongNamesAreCutAt255) {
    tLanguage l;
    std::string text = l.OpenError(std::string(300, 'x'), 2);
    EXPECT_EQ(text.size(), 255u);
    // The 12 characters are the 11 of the fixed opening, quote included, and the first x, so the
    // start of the text survives the cut.
    EXPECT_EQ(text.substr(0, 12), "Die Datei \"x");
}

// The File... methods take only the error code and get the name from ErrorFileName, which reads
// "none" until it is set. Each result must equal the text of the method that takes the name as an
// argument.
TEST(TextsLanguage, ProgramTextsNameTheStoredErrorFile) {
    tKvl_Lang lang;
    EXPECT_EQ(lang.FileOpenError(2), "Die Datei \"none\" konnte nicht geoeffnet werden (Fehler #2).");
    lang.ErrorFileName = "/fido/korvalin.cfg";
    EXPECT_EQ(lang.FileOpenError(2), lang.OpenError("/fido/korvalin.cfg", 2));
    EXPECT_EQ(lang.FileCreateError(3), lang.CreateError("/fido/korvalin.cfg", 3));
    EXPECT_EQ(lang.FileCloseError(6), lang.CloseError("/fido/korvalin.cfg", 6));
    EXPECT_EQ(lang.FileReadError(100), lang.ReadError("/fido/korvalin.cfg", 100));
}

}  // namespace
}  // namespace korvalin
