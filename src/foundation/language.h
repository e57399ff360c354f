#pragma once
// File-error texts: the words every routine that handles files uses to report a file or directory it
// could not use. They are virtual so that the program's text object (tKvl_Lang) inherits them unchanged
// and everything reports such failures in the same words. Texts are code-page-437 bytes, German.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvalin {

class tLanguage {
public:
    tLanguage() = default;
    virtual ~tLanguage() = default;
    tLanguage(const tLanguage &) = delete;
    tLanguage &operator=(const tLanguage &) = delete;

    // "In das Verzeichnis <dir> konnte nicht gewechselt werden. Fehler #<code>."
    virtual std::string ChDirError(std::string_view dir, int32_t code) const;
    // "Das Verzeichnis <dir> steht nicht zur Verwendung von Korvalin zur Verfuegung. Fehler #<code>."
    virtual std::string DirNotUsable(std::string_view dir, int32_t code) const;
    // "Keine Beschreibung verfuegbar."
    virtual std::string NoDescription() const;
    // "Die Datei "<file>" konnte nicht geloescht werden (Fehler #<code>)."
    virtual std::string DeleteError(std::string_view file, int32_t code) const;
    // "Die Datei "<file>" konnte nicht geschlossen werden (Fehler #<code>)."
    virtual std::string CloseError(std::string_view file, int32_t code) const;
    // "Die Datei <source> konnte nicht nach <target> kopiert werden (Fehler #<code>)."
    virtual std::string CopyError(std::string_view source, std::string_view target, int32_t code) const;
    // "Die Datei "<file>" konnte nicht erstellt werden (Fehler #<code>)."
    virtual std::string CreateError(std::string_view file, int32_t code) const;
    // "Die Datei "<file>" konnte nicht geoeffnet werden (Fehler #<code>)."
    virtual std::string OpenError(std::string_view file, int32_t code) const;
    // "Aus der Datei "<file>" konnte nicht gelesen werden (Fehler #<code>)."
    virtual std::string ReadError(std::string_view file, int32_t code) const;
    // "Die Datei <old> konnte nicht nach <new> umbenannt werden (Fehler #<code>)."
    virtual std::string RenameError(std::string_view oldName, std::string_view newName, int32_t code) const;
    // "Der Datei <file> konnte kein neuer TimeStamp zugewiesen werden (Fehler #<code>)."
    virtual std::string SetTimeError(std::string_view file, int32_t code) const;
    // "In die Datei <file> konnte nicht geschrieben werden (Fehler #<code>)."
    virtual std::string WriteError(std::string_view file, int32_t code) const;
    // "Die Datei <file> konnte nicht gefunden werden."
    virtual std::string FileNotFound(std::string_view file) const;
};

}  // namespace korvalin
