/*
 * Walks the command line with a single index that is handed by reference from routine to routine.
 * ProcessParams advances it from command to command, RunCommand picks the branch, and the Do
 * routines gather a command's parameters and pass them to the workers, which do the actual work.
 * Before a routine returns, index has to stand on the last word it used up, because the loop's
 * next step starts the following command. A word left unconsumed is therefore run as a command
 * itself.
 */
#include "driver/process_params.h"

#include <utility>

#include "driver/command_workers.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

const std::string EmptyWord;

}  // namespace

bool IsCommandParam(const std::string &word) {
    static const char *const commands[] = {"ANNOUNCE", "AREASBBS", "FALIST", "HATCH",  "IMPORT",
                                           "MALIST",   "REMOVEDOUBLE", "SIFTFIX", "TIC", "GETALL"};
    // Param gives the empty word past the end of the line, so counting it as a command lets a
    // caller test for a missing parameter and for the next command in one call.
    if (word.empty()) return true;
    const std::string upper = UpperStr(word);
    for (const char *c : commands)
        if (upper == c) return true;
    return false;
}

bool IsHelpParam(const std::string &word) {
    // Compared without changing case: as a parameter only "--HELP" matches, while at a command's
    // place RunCommand has already upper-cased the word.
    return word == "/?" || word == "?" || word == "-?" || word == "--HELP";
}

bool IsCommandOrHelpParam(const std::string &word) { return IsCommandParam(word) || IsHelpParam(word); }

tCommandLine::tCommandLine(std::vector<std::string> params, tCommandWorkers &workers, tLog &log, tProcs &procs,
                           const tKvl_Lang &lang)
    : Params(std::move(params)), Workers(workers), Log(log), Procs(procs), Lang(lang) {}

const std::string &tCommandLine::Param(std::size_t i) const {
    // The result is a reference, so the empty word has to be an object that outlives the call.
    // Index 0 gives it too.
    if (i == 0 || i > Params.size()) return EmptyWord;
    return Params[i - 1];
}

std::string tCommandLine::CollectParams(std::size_t &index) const {
    std::string text;
    // Looks one word ahead and steps only when that word belongs to the list. For "MALIST A B TIC"
    // index goes from 1 to 3 and the text is "A B"; the main loop then steps on to TIC.
    while (index < Params.size() && !IsCommandOrHelpParam(Param(index + 1))) {
        ++index;
        if (!text.empty()) text += ' ';
        text += Param(index);
    }
    return text;
}

void tCommandLine::LogError(const std::string &text) { Log.Log(tLog::LevelError, text); }

void tCommandLine::ProcessParams() {
    // Entered and left by hand, not by a guard: when a fatal end unwinds through here the routine
    // stays on the trace stack, so the end report's unwinding writes its End line after the
    // closing notice, in the place where the run stopped.
    Procs.Enter("ProcessParams");
    Procs.ForceLog();
    if (Params.empty()) {
        Workers.ShowHelp(tHelpTopic::Usage);
    } else {
        Log.BeginSection(tLog::LevelDetail, Lang.ParameterProcessing());
        // A size_t index: a line of any length is read to its end, never wrapping round to the start.
        // A stop asked for by a signal ends the command line between two commands; the run then
        // goes on to its normal shutdown.
        for (std::size_t index = 1; index <= Params.size() && !StopRequested(); ++index) RunCommand(index);
        Log.EndSection();
    }
    Procs.Leave();
}

bool tCommandLine::HelpAsked(std::size_t &index, tHelpTopic topic) {
    // The help word is consumed only when the answer is true; otherwise index is unchanged and the
    // caller reads its parameters from the same place.
    if (index >= Params.size() || !IsHelpParam(Param(index + 1))) return false;
    ++index;
    Workers.ShowHelp(topic);
    return true;
}

void tCommandLine::RunCommand(std::size_t &index) {
    const std::string word = UpperStr(Param(index));
    if (word == "HATCH") {
        // HATCH gets no help test here: DoHatch makes it only when fewer than two words follow.
        DoHatch(index);
    } else if (word == "TIC") {
        if (!HelpAsked(index, tHelpTopic::Tic)) DoTic(index);
    } else if (word == "ANNOUNCE") {
        if (!HelpAsked(index, tHelpTopic::Announce)) Workers.Announce();
    } else if (word == "AREASBBS") {
        if (!HelpAsked(index, tHelpTopic::AreasBbs)) DoAreasBbs(index);
    } else if (word == "SIFTFIX") {
        if (!HelpAsked(index, tHelpTopic::SiftFix)) Workers.SiftFix();
    } else if (word == "KILL" || word == "KILLFA") {
        const bool mail = word == "KILL";
        if (!HelpAsked(index, mail ? tHelpTopic::Kill : tHelpTopic::KillFa)) {
            const std::string text = CollectParams(index);
            Workers.Kill(mail ? tAreaKind::Mail : tAreaKind::File, text);
        }
    } else if (word == "FALIST" || word == "MALIST") {
        const bool file = word == "FALIST";
        if (!HelpAsked(index, file ? tHelpTopic::FaList : tHelpTopic::MaList)) {
            const std::string text = CollectParams(index);
            Workers.WriteList(file ? tAreaKind::File : tAreaKind::Mail, text);
        }
    } else if (word == "IMPORT") {
        if (!HelpAsked(index, tHelpTopic::Import)) DoImportCommand(index);
    } else if (word == "BBS") {
        if (!HelpAsked(index, tHelpTopic::Bbs)) DoBbs(index);
    } else if (word == "REMOVEDOUBLE") {
        // Takes no parameters and asks for no help, so a "/?" after it is run as the next command
        // and shows the general usage.
        Workers.RemoveDouble();
    } else if (IsHelpParam(word)) {
        Workers.ShowHelp(tHelpTopic::Usage);
    } else {
        // Only this one word is skipped; the words after it are each tried as commands in turn.
        LogError(Lang.UnknownParameter(word));
    }
}

void tCommandLine::DoHatch(std::size_t &index) {
    // The words left after HATCH; index is never past the end here, so the unsigned difference
    // cannot wrap. With a single word left that is no help word, the error is logged and that word
    // is then run as a command.
    if (Params.size() - index < 2) {
        if (!HelpAsked(index, tHelpTopic::Hatch)) LogError(Lang.TooFewParameters("Hatch"));
        return;
    }
    tHatchRequest request;
    request.File = Param(++index);
    request.Area = Param(++index);
    while (index < Params.size() && !IsCommandOrHelpParam(Param(index + 1))) {
        const std::string &word = Param(++index);
        // word[0] exists because an empty word ends the loop. Where a kind of word is repeated,
        // the last one counts.
        if (word[0] == '@') {
            request.DescriptionFile = word.substr(1);
        } else if (word[0] == '*') {
            request.Replaces = word.substr(1);
        } else {
            request.Description = word;
            // A description is one word of the command line, so underscores stand for its blanks:
            // "New_version" becomes "New version".
            for (auto &c : request.Description)
                if (c == '_') c = ' ';
        }
    }
    request.IsMask = request.File.find_first_of("*?") != std::string::npos;
    Workers.Hatch(request);
}

void tCommandLine::DoTic(std::size_t &index) {
    while (index < Params.size()) {
        const std::string &param = Param(index + 1);
        // At least four characters leave two or more for the name after the two-character prefix:
        // "-!crc" gives "CRC". The first word of another shape ends the switches and is left for
        // the main loop.
        const bool isSwitch = param.size() >= 4 && (param[0] == '*' || param[0] == '-' || param[0] == '/') &&
                              (param[1] == '!' || param[1] == '*');
        if (!isSwitch) break;
        ++index;
        const std::string rest = UpperStr(param.substr(2));
        if (rest == "CRC")
            Workers.TicCheckOff(tTicCheck::Crc);
        else if (rest == "DATE")
            Workers.TicCheckOff(tTicCheck::Date);
        else if (rest == "SIZE")
            Workers.TicCheckOff(tTicCheck::Size);
        else
            LogError(Lang.UnknownParameterFor("TIC", param));
    }
    // Runs after the loop, so that every switch of this command has been handed over first.
    Workers.Tic();
}

void tCommandLine::DoAreasBbs(std::size_t &index) {
    // True at the end of the line as well; nothing is consumed then, and a command word found here
    // is run next.
    if (IsCommandOrHelpParam(Param(index + 1))) {
        Workers.AreasBbs({}, {});
        return;
    }
    const std::string file = Param(++index);
    const std::string groups = CollectParams(index);
    Workers.AreasBbs(file, groups);
}

void tCommandLine::DoImportCommand(std::size_t &index) {
    // The type and the file must both be there. The file's place is tested first because the type
    // AREASBBS is itself a command word.
    if (IsCommandParam(Param(index + 2))) {
        LogError(Lang.TooFewParameters("IMPORT"));
        // Skips the type, so that "IMPORT AREASBBS" without a file does not go on to run AREASBBS
        // as a command. The test covers IMPORT as the last word.
        if (index < Params.size()) ++index;
        return;
    }
    const bool helpInFilePlace = IsHelpParam(Param(index + 2));
    const std::string typeWord = Param(index + 1);
    const std::string type = UpperStr(typeWord);
    // In "IMPORT TIC x" the type is missing; index stays on IMPORT, so TIC is run next.
    if (IsCommandParam(type) && type != "AREASBBS" && !helpInFilePlace) {
        LogError(Lang.TooFewParameters("IMPORT"));
        return;
    }
    index += 2;
    tImportRequest request;
    request.File = Workers.FullPath(Param(index));
    while (index < Params.size() && !IsCommandParam(Param(index + 1))) {
        const std::string word = UpperStr(Param(++index));
        if (word == "CREATE") {
            request.Create = true;
        } else if (word == "EMPTY") {
            request.Empty = true;
        } else if (type == "AREASBBS" || type == "FS_LINKS") {
            uint32_t group = 0;
            // A group that is not found leaves the request's group as it was.
            if (Workers.FindGroup(type == "AREASBBS" ? tAreaKind::Mail : tAreaKind::File, word, group))
                request.Group = group;
        } else {
            LogError(Lang.UnknownParameterFor("IMPORT", word));
        }
    }
    // Tested only after the options are read: returning earlier would leave them on the line to be
    // run as commands.
    if (!helpInFilePlace && !Workers.FileExists(request.File)) {
        LogError(Lang.FileNotFound(request.File));
        return;
    }
    if (type == "AREASBBS") {
        if (helpInFilePlace)
            Workers.ShowHelp(tHelpTopic::ImportAreasBbs);
        else
            Workers.ImportAreasBbs(request);
    } else if (type == "FS_LINKS") {
        if (helpInFilePlace)
            Workers.ShowHelp(tHelpTopic::ImportFsLinks);
        else
            Workers.ImportFsLinks(request);
    } else if (type == "SQUALID") {
        Workers.ImportSqualid(request.File);
    } else {
        LogError(Lang.UnknownParameterFor("IMPORT", typeWord));
    }
}

void tCommandLine::DoBbs(std::size_t &index) {
    const std::string action = UpperStr(Param(index + 1));
    if (action == "IMPORT") {
        ++index;
        if (HelpAsked(index, tHelpTopic::BbsImport)) return;
        // A missing file name ends the command without a message; index stands on the action word,
        // so the next command is still run.
        if (IsCommandParam(Param(index + 1))) return;
        Workers.BbsImport(Param(++index));
    } else if (action == "MOVE") {
        ++index;
        if (HelpAsked(index, tHelpTopic::BbsMove)) return;
        if (IsCommandParam(Param(index + 1))) return;
        const std::string source = Param(++index);
        // The source is already consumed here, so without a target it is dropped and not taken for
        // a command.
        if (IsCommandOrHelpParam(Param(index + 1))) return;
        Workers.BbsMove(source, Param(++index));
    } else {
        // index still stands on BBS, so the text begins with the unknown action: "BBS FOO a"
        // reports "FOO a".
        const std::string collected = CollectParams(index);
        LogError(Lang.UnknownParameterFor("BBS", collected));
    }
}

}  // namespace korvalin
