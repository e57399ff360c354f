/*
 * Builds the German sentences that report a failed file or directory operation. Methods with
 * variable parts pass the fixed wording, the names and the error number as pieces to one joining
 * helper, which puts them together in order and shortens the result. No state is kept, so calls
 * are independent and may come in any order. Umlauts are spelled out (ue, oe), leaving the fixed
 * wording plain ASCII.
 */
#include "foundation/language.h"

#include "foundation/strings.h"

namespace korvalin {

namespace {

std::string Num(int32_t code) { return std::to_string(code); }

// The pieces are only views. A temporary from Num lives until the caller's full expression ends,
// and the text is copied here before that, so the list must not be stored.
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    // The cut applies to the joined sentence, not to each piece, so long names count against the
    // wording and error number too.
    return CutStr(text);  // every text is a short string
}

}  // namespace

std::string tLanguage::ChDirError(std::string_view dir, int32_t code) const {
    return Join({"In das Verzeichnis ", dir, " konnte nicht gewechselt werden. Fehler #", Num(code), "."});
}

std::string tLanguage::DirNotUsable(std::string_view dir, int32_t code) const {
    return Join({"Das Verzeichnis ", dir, " steht nicht zur Verwendung von Korvalin zur Verfuegung. Fehler #",
                 Num(code), "."});
}

std::string tLanguage::NoDescription() const { return "Keine Beschreibung verfuegbar."; }

std::string tLanguage::DeleteError(std::string_view file, int32_t code) const {
    return Join({"Die Datei \"", file, "\" konnte nicht geloescht werden (Fehler #", Num(code), ")."});
}

std::string tLanguage::CloseError(std::string_view file, int32_t code) const {
    return Join({"Die Datei \"", file, "\" konnte nicht geschlossen werden (Fehler #", Num(code), ")."});
}

// Both names are views, so swapped arguments still compile and merely report the wrong direction.
std::string tLanguage::CopyError(std::string_view source, std::string_view target, int32_t code) const {
    return Join({"Die Datei ", source, " konnte nicht nach ", target, " kopiert werden (Fehler #", Num(code), ")."});
}

std::string tLanguage::CreateError(std::string_view file, int32_t code) const {
    return Join({"Die Datei \"", file, "\" konnte nicht erstellt werden (Fehler #", Num(code), ")."});
}

std::string tLanguage::OpenError(std::string_view file, int32_t code) const {
    return Join({"Die Datei \"", file, "\" konnte nicht geoeffnet werden (Fehler #", Num(code), ")."});
}

std::string tLanguage::ReadError(std::string_view file, int32_t code) const {
    return Join({"Aus der Datei \"", file, "\" konnte nicht gelesen werden (Fehler #", Num(code), ")."});
}

std::string tLanguage::RenameError(std::string_view oldName, std::string_view newName, int32_t code) const {
    return Join({"Die Datei ", oldName, " konnte nicht nach ", newName, " umbenannt werden (Fehler #", Num(code),
                 ")."});
}

std::string tLanguage::SetTimeError(std::string_view file, int32_t code) const {
    return Join({"Der Datei ", file, " konnte kein neuer TimeStamp zugewiesen werden (Fehler #", Num(code), ")."});
}

std::string tLanguage::WriteError(std::string_view file, int32_t code) const {
    return Join({"In die Datei ", file, " konnte nicht geschrieben werden (Fehler #", Num(code), ")."});
}

// Takes no error code, as the sentence itself states the cause.
std::string tLanguage::FileNotFound(std::string_view file) const {
    return Join({"Die Datei ", file, " konnte nicht gefunden werden."});
}

}  // namespace korvalin
