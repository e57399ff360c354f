/*
 * Builds the German log lines of the posting from the names, counts and error codes passed in. The
 * functions keep no state and write nothing themselves; the caller gets the finished string.
 * Umlauts are spelled out (ae, oe, ue), which keeps the texts plain ASCII. The string_view
 * arguments are copied into std::string before they are joined, so the result does not depend on
 * the caller's buffers.
 */
#include "driver/mail_script_texts.h"

#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

std::string ScriptSetAsideText(std::string_view script, std::string_view newName) {
    return "Die Nachricht aus " + std::string(script) + " ist gepostet, konnte aber nicht verschoben werden; "
           "sie heisst jetzt " + std::string(newName) + " und wird nicht erneut gepostet.";
}

std::string RunDataNotSavedText(std::string_view programDir) {
    return "Die Datei korvalin.dat in " + std::string(programDir) +
           " konnte nicht geschrieben werden. Es werden keine Nachrichten gepostet.";
}

std::string PartsAlreadyPostedText(std::string_view script, int parts, int total) {
    // With parts 2 and total 5 this reads "2 von 5 Teilen": the count already in the area comes
    // first, then the count of the whole message.
    return "Aus " + std::string(script) + " sind schon " + IntToStr(parts) + " von " + IntToStr(total) +
           " Teilen in der Area; sie werden nicht erneut geschrieben.";
}

std::string PartsChangedText(std::string_view script) {
    return "Die Nachricht aus " + std::string(script) +
           " wurde teilweise gepostet und wird jetzt anders geteilt; alle Teile werden neu geschrieben.";
}

std::string JournalUnreadableText(std::string_view script, std::string_view journal) {
    return "Das Postjournal " + std::string(journal) + " der Nachricht aus " + std::string(script) +
           " ist nicht lesbar; die Nachricht bleibt liegen und wird nicht ohne es gepostet.";
}

std::string BatchJournalUnreadableText(std::string_view journal) {
    // Unlike JournalUnreadableText, which holds back one message, this one announces that posting
    // stops altogether until the journal can be read.
    return "Das Postjournal " + std::string(journal) +
           " ist nicht lesbar; es werden keine Nachrichten gepostet, bis es gelesen werden kann.";
}

std::string TooManyOpenFilesText(std::string_view file) {
    // The error number is part of the wording because no code is passed in; the two functions
    // below choose this text only for kDosTooManyOpenFiles.
    return "Zu viele offene Dateien: " + std::string(file) + " konnte nicht geoeffnet werden (Fehler #4).";
}

std::string PostCreateErrorText(const tKvl_Lang &lang, std::string_view file, int code) {
    // Any code other than kDosTooManyOpenFiles gets the wording of the language object, with the
    // code passed on.
    return code == kDosTooManyOpenFiles ? TooManyOpenFilesText(file) : lang.CreateError(file, code);
}

std::string PostWriteErrorText(const tKvl_Lang &lang, std::string_view file, int code) {
    return code == kDosTooManyOpenFiles ? TooManyOpenFilesText(file) : lang.WriteError(file, code);
}

std::string NoDriverText(std::string_view area, char type) {
    // The type letter becomes a string of one character, so 'S' appears as "(Typ S)".
    return "Fuer die Area " + std::string(area) + " (Typ " + std::string(1, type) +
           ") ist kein Nachrichtenbasis-Treiber vorhanden.";
}


std::string BaseDamagedText(std::string_view area, std::string_view file, int code) {
    return "Die Nachrichtenbasis der Area " + std::string(area) + " ist beschaedigt: " + std::string(file) +
           " laesst sich nicht oeffnen (Fehler #" + IntToStr(code) +
           "). Es wird nichts neu angelegt; die Nachrichten fuer diese Area bleiben liegen.";
}

std::string NetmailTagTakenText(std::string_view netTag) {
    return "Skripte fuer die Area NETMAIL werden in die Netmailarea " + std::string(netTag) + " gepostet.";
}

std::string IncludeCycleText(std::string_view file, std::string_view chain) {
    // The chain in brackets shows how the file was reached. As in the next two texts, only the
    // include is refused and the message is still posted.
    return "@INCLUDE(" + std::string(file) + ") abgelehnt: die Datei wird schon eingebunden (" + std::string(chain) +
           "); die Nachricht wird ohne sie gepostet.";
}

std::string IncludeTooDeepText(std::string_view file, std::string_view chain) {
    return "@INCLUDE(" + std::string(file) + ") abgelehnt: zu tief verschachtelt (" + std::string(chain) +
           "); die Nachricht wird ohne sie gepostet.";
}

std::string TooManyIncludesText(std::string_view file, std::size_t most) {
    // IntToStr is given an int32_t, so the limit is narrowed from size_t first.
    return "@INCLUDE(" + std::string(file) + ") abgelehnt: schon " + IntToStr(static_cast<int32_t>(most)) +
           " Dateien eingebunden; die Nachricht wird ohne weitere gepostet.";
}

}  // namespace korvalin
