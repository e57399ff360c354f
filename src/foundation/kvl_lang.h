#pragma once
// The program's messages: one method per message, so every log line, console line, reply-mail line
// and configuration comment is worded in one place. Texts are German, code-page-437 bytes; every
// result is cut to 255 bytes except EchoSummary. One object per run (created at start-up, held by
// the run-time information).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/language.h"

namespace korvalin {

// The six counters a list mail keeps about the echos it listed (handed to EchoSummary by value).
struct tEchoCounts {
    int32_t Total = 0;
    int32_t NotLinked = 0;
    int32_t Active = 0;
    int32_t ReadOnly = 0;
    int32_t WriteOnly = 0;
    int32_t Passive = 0;
};

// German text of a system, I/O or run-time error code; callers pass the low 8 bits of larger codes.
// Codes without a text give "Unbekannter Fehler #<code>".
std::string RunErrorText(uint8_t code);

class tKvl_Lang : public tLanguage {
public:
    tKvl_Lang();
    ~tKvl_Lang() override = default;

    // Program name and version; begins the start and end texts. "unknown" until start-up sets it.
    std::string ProgramId = "unknown";
    // The file named by FileCloseError/FileCreateError/FileOpenError/FileReadError; callers store the
    // name here before asking for one of those texts. "none" until set.
    std::string ErrorFileName = "none";
    // Set by start-up; no text reads it.
    std::string ErrorRoutine = "none";
    // Written into the header lines of generated files (CreatedByLine); a copy of ProgramId at first.
    std::string CreatorId;

    // ---- configuration lines and keywords ----
    std::string LinePrefix(int32_t line) const;                       // "Zeile <line>: "
    // "<file>, Zeile <line>: " (without the line when it is 0); begins the texts about a line of a
    // configuration file.
    std::string FileLinePrefix(std::string_view file, int32_t line) const;
    std::string StrayEofMark(std::string_view file, int32_t line) const;
    std::string LinkWithoutZone(std::string_view file, int32_t line, std::string_view context,
                                std::string_view token) const;
    std::string UnknownSection(std::string_view name) const;
    std::string InvalidOwnAddress(std::string_view text) const;
    std::string NoOwnAddressLeft() const;
    std::string ConfigDirMissing(std::string_view dir) const;
    std::string RouteFileMissing(std::string_view file) const;
    std::string UnknownKeyword(std::string_view keyword) const;
    std::string UnknownPacker(std::string_view name) const;
    std::string LineHasComment(int32_t line) const;
    std::string LineAreaWithoutLinks(std::string_view area, int32_t line) const;
    std::string LineInvalidZone(int32_t line, std::string_view zone) const;
    std::string InvalidZone(std::string_view zone) const;  // LineInvalidZone without the line
    std::string WrongFormat() const;
    std::string InvalidExtraEntries(std::string_view owner, std::string_view entries) const;
    std::string InvalidEntry(std::string_view keyword, std::string_view value) const;
    std::string InvalidEntryUseDefault(std::string_view keyword, std::string_view value,
                                       std::string_view defaultValue) const;
    std::string InvalidZoneSpec(std::string_view value) const;
    std::string NumberConversionError(std::string_view text, int32_t position) const;
    std::string WrongZonesSectionName(std::string_view name) const;
    std::string WrongZoneNumberInSection(std::string_view name) const;
    std::string TooManyDomainAliases(std::string_view alias) const;
    std::string Invalid() const;                                        // "Ungueltig: "
    std::string NotImplemented() const;                                 // "noch nicht implementiert: "
    std::string Undefined() const;
    // The mail routing file that was read (or looked for) holds no NETAREA line.
    std::string NoNetmailArea(std::string_view routeFile) const;
    std::string DatabaseVersionIncompatible() const;
    std::string NoFreeDataSlot(std::string_view name) const;

    // ---- lines of users.cfg and the routing files that give nothing (each logged after
    // FileLinePrefix; none of them shows a password) ----
    // "; die Zeile bleibt nur als Kommentar stehen.": ends the texts of lines kept as ";Ungueltig..."
    std::string LineKeptAsComment() const;
    std::string UsersEndMissingBeforeName() const;
    std::string UsersEmptyLineInBlock() const;
    // Words after a keyword's value that the link's block keeps as a comment; empty entries: not
    // shown (they follow a password).
    std::string UsersExtraEntries(std::string_view keyword, std::string_view entries) const;
    std::string UsersLinkWithoutAddress() const;
    std::string InvalidOptionDropped(std::string_view tag, std::string_view option) const;
    std::string UnknownOptionKept(std::string_view tag, std::string_view option) const;
    std::string StrayWordKept(std::string_view tag, std::string_view word) const;
    std::string RouteLineOutsideGroup(std::string_view word, bool mail) const;
    std::string RouteLineNoArea(std::string_view group, std::string_view word) const;
    std::string RouteUnknownGroupKeyword(std::string_view group, std::string_view keyword) const;
    std::string RouteLineNotImplemented(std::string_view keyword) const;
    std::string RouteAreaTwice(std::string_view tag) const;
    std::string RouteSpecialLineTwice(std::string_view keyword, int32_t earlierLine) const;
    std::string RouteAreaWithoutPath(std::string_view tag) const;
    std::string AreaWithoutPathTakesNoLink(std::string_view tag) const;

    // ---- I/O and file errors ----
    std::string IOErrorAtStart(int32_t code) const;
    std::string IOErrorAtEnd(int32_t code) const;
    std::string FileCloseError(int32_t code) const;   // names ErrorFileName
    std::string FileCreateError(int32_t code) const;  // names ErrorFileName
    std::string FileOpenError(int32_t code) const;    // names ErrorFileName
    std::string FileReadError(int32_t code) const;    // names ErrorFileName
    // The file is larger than the most a whole-file read takes (limit in bytes); it is not read.
    std::string FileTooLarge(std::string_view file, uint64_t limit) const;
    std::string FileNotUsable(std::string_view file, int32_t code) const;
    std::string ExecFailed(std::string_view command, int32_t rc) const;

    // ---- addresses, users, areas, groups ----
    std::string AKANotFound(std::string_view aka) const;
    std::string AKAHasNoUser(std::string_view aka) const;
    std::string AKANotFoundIn(std::string_view context, std::string_view aka) const;
    std::string AKAAlreadyInUse(std::string_view aka) const;
    std::string OwnAKANotFound(std::string_view aka) const;
    std::string NoOwnAKAForZone(int32_t zone) const;
    std::string InvalidAKA(std::string_view context, std::string_view aka) const;
    std::string InvalidFlagAtAKA(std::string_view context, std::string_view aka, char flag) const;
    std::string InvalidFlag(std::string_view context, std::string_view flag) const;
    std::string InvalidSenderAKA(std::string_view context, std::string_view value) const;
    std::string NoAKAGiven(std::string_view context, std::string_view value) const;
    std::string AreaCreated(std::string_view area) const;
    std::string AreaNotFound(std::string_view area) const;
    std::string AreaWithoutPathTakesNoFile(std::string_view area) const;
    std::string FileGroupNotFound(std::string_view group) const;
    std::string MailGroupNotFound(std::string_view group) const;
    std::string UsersSystem(std::string_view name) const;
    std::string UserNotFound(std::string_view user) const;
    std::string UserNoAccessToArea(std::string_view user, std::string_view area) const;
    std::string UserNotAPoint() const;
    std::string UserBusyWaiting(std::string_view user) const;
    std::string WaitingEnded() const;
    std::string AreaCreateFailed(std::string_view area, int32_t rc) const;
    std::string AreaWriteFailed(std::string_view area, int32_t rc) const;
    std::string AreaPathCreated(std::string_view area, std::string_view path) const;
    std::string PostingFromFile(std::string_view file) const;
    std::string LinkedAnyway() const;

    // ---- run start and end ----
    std::string EndedNormally() const;
    // The information of a run that a failing system left work undone in: what waits, in the order noted.
    std::string WorkLeftInformation(const std::vector<std::string> &items) const;
    // Lines joined by CR LF.
    std::string EndedInfo(std::string_view info, int32_t exitCode) const;
    // Lines joined by CR LF; the source-file and line lines only when line is not 0.
    std::string EndedWithError(std::string_view info, int32_t runError, uint32_t address,
                               std::string_view sourceFile, int32_t line) const;
    std::string LogStarted() const;
    std::string LogEnded() const;
    std::string LogStartFailed() const;
    std::string LogClosedOnError() const;
    std::string ProcsLeftInBuffer(int32_t count) const;
    std::string InitStarted() const;
    std::string InitFinished() const;
    std::string ShutdownStarted() const;
    std::string UndefinedProgramEnd() const;
    std::string InternalErrorText() const;
    std::string ErrorPrefix() const;                                    // "Fehler: "
    std::string ParameterProcessing() const;
    std::string UnknownParameter(std::string_view param) const;
    std::string UnknownParameterFor(std::string_view command, std::string_view param) const;
    std::string TooFewParameters(std::string_view command) const;
    std::string Arrow(std::string_view from, std::string_view to) const;  // "<from> --> <to>"
    std::string ReadingForwardLists() const;
    std::string Finished() const;                                       // "fertig"
    std::string DravoTicNotConfigured() const;

    // ---- generated files ----
    // prefix + "created dd.mm.yy hh:mm by " + CreatorId, with the current local date and time.
    std::string CreatedByLine(std::string_view prefix) const;

    // ---- configuration comments ----
    std::string DescTplKillPub() const;
    std::string DescDays() const;
    std::string DescMax() const;
    std::string DescSkip() const;
    std::string DescStorage() const;
    std::string DescStoragePassthrough() const;
    std::string DescConfigDir() const;
    std::string DescDataDir() const;
    std::string DescSecureInboundDir() const;
    std::string DescUnsecureInboundDir() const;
    std::string DescProgramDir() const;
    std::string DescOutboundDir() const;
    std::string DescTextDir() const;
    std::string DescWorkDir() const;
    std::string DescCheckCRC() const;
    std::string DescCheckSeenBy() const;
    std::string DescCheckSize() const;
    std::string DescCheckTimeStamp() const;
    std::string DescTicThruDir() const;
    std::string DescBadFilesDir() const;
    std::string DescBadFilesAreaNotFoundDir() const;
    std::string DescBadFilesFileNotFoundDir() const;
    std::string DescBadFilesWrongCRCDir() const;
    std::string DescDupesDir() const;
    std::string DescFileBaseCompiler() const;
    std::string DescLogFile() const;
    std::string DescLogToScreen() const;
    std::string DescLogStyle() const;
    std::string DescMiscSection() const;
    std::string DescCity() const;
    std::string DescBBSName() const;
    std::string DescOrigin() const;
    std::string DescPacker() const;
    std::string DescSysopName() const;
    std::string DescMaxMsgSize() const;
    std::string DescEchoTossLog() const;
    std::string NoDescriptionComplain() const;

    // ---- files, TIC processing, hatching ----
    std::string NoDescriptionForFile(std::string_view file) const;
    std::string TicUnreadable() const;
    std::string FileIdxKeysUnassigned(int32_t count, int32_t total) const;
    std::string WrongCRC(uint32_t crc) const;
    std::string FileSizeMismatch(int64_t size) const;
    // Times are Unix seconds, shown as local " (dd.mm.yy hh:nn:ss)".
    std::string TimeStampMismatch(int64_t fileTime, int64_t ticTime) const;
    std::string InvalidTicTimeStamp(int64_t time) const;
    std::string Renamed(std::string_view name) const;
    // Size in KiB, rounded half to even, digits grouped by three with "'": 1234567 -> "1'206k".
    std::string FormatKBytes(int64_t size) const;
    std::string ThousandsSeparator() const;                              // "'"
    std::string NoMatchingFiles() const;
    std::string NoMatchingAreas() const;
    std::string HatchNoMatchingFiles() const;
    std::string FilesBbsNotHatchable() const;
    std::string ThereforeNotHatched() const;
    std::string FileExistsInTargetArea() const;
    std::string TicStatisticsTitle() const;
    std::string TicAreaNotFound() const;
    std::string TicFileNotFound() const;
    std::string TicUnknownSenderAKA() const;
    std::string TicDupe() const;
    std::string TicTargetNotOwnAKA() const;
    std::string TicSenderNotLinked() const;
    std::string TicSenderMayNotSend() const;
    std::string TicProcessedOK() const;

    // ---- mails split into parts ----
    std::string ContinuedFromLastPage(int32_t part, int32_t total) const;  // empty for part <= 1
    std::string EndOfPart(int32_t part, int32_t total) const;              // ends with CR LF

    // ---- fix requests, lists, deletion ----
    std::string CannotCreateList() const;
    std::string CommandEcho(std::string_view command) const;
    std::string CommandInSubject(std::string_view command) const;
    std::string UnknownCommand(std::string_view command) const;
    std::string CommandNotImplemented(std::string_view command = {}) const;
    std::string AreaDeleted() const;
    std::string DeletedBy(std::string_view name, std::string_view aka) const;
    std::string OrderableListFollows(bool forUser) const;
    std::string AvailableListFollows(bool forUser) const;
    std::string LinkedListFollows(bool forUser) const;
    std::string UnlinkedListFollows(bool forUser) const;
    std::string HelpFollows() const;
    std::string ForcedArea() const;
    // Words for the low 8 bits of a link state: "passiv", or e.g. "notify, TAC, read-only".
    std::string LinkStateText(uint8_t state) const;
    // Not cut to 255 bytes; lines joined and ended by CR LF.
    std::string EchoSummary(const tEchoCounts &counts) const;
    std::string EchoDeletedReason(std::string_view tag, std::string_view reason) const;
    // tag alone, or tag padded to 20, a blank and the reason, the whole at most 78 wide.
    std::string KilledEchoLine(std::string_view tag, std::string_view reason) const;
    std::string NoAreasFound() const;
    std::string FixUserNotFound() const;
    std::string WrongPassword() const;
    std::string AccessDenied() const;
    std::string RescanActivated() const;
    std::string AreasProcessedTotal(int32_t count) const;
    std::string AreasFoundTotal(int32_t count) const;
    std::string NotEnabledForAreaManagement() const;
    std::string StarNeedsPlus() const;
};

}  // namespace korvalin
