/*
 * Turns the collected statistics into a mail script that goes from the system's main address to
 * that same address. The script is created first, then gets its directives, then the body lines
 * from WriteBody, and only a clean Close counts as success.
 */
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "ticker/tic_context.h"
#include "config/mail_script_file.h"
#include "ticker/tic_stats.h"

namespace korvalin {

namespace {

std::string MainAddressText(tConfiguration &config) {
    tOwnAKAs &own = *config.OwnAKAs;
    // A configured main address wins; otherwise the first own address is looked up by its ID, and
    // the text stays empty if that finds nothing.
    if (own.MainAKA != nullptr) return AddrToStr(own.MainAKA->Addr.Addr);
    tAKAs &akas = *config.AKAs;
    // The lookup moves the list's shared Current, so the caller's position is saved here and
    // restored once the text has been taken.
    akas.PushCurrent();
    std::string text = akas.GetByID(own.FirstOwnAKA()) ? AddrToStr(akas.Current->Addr.Addr) : std::string();
    akas.PopCurrent();
    return text;
}

}  // namespace

bool SendTicStatistics(tTicStat &stats) {
    tRunTimeInfo &context = stats.Context;
    tConfiguration &config = *context.Config;
    tMailScriptFile file;
    if (!CreateMailScriptFile(file, context)) {
        TicLog(context, '!', context.Lang->CreateError(config.Directories->Data, kDosPathNotFound));
        return false;
    }
    const std::string main = MainAddressText(config);
    file.Directive("AREA", NetmailAreaTag(context));
    file.Directive("SUBJECT", context.Lang->TicStatisticsTitle());
    file.Directive("FROMNAME", config.VersionText);
    file.Directive("TONAME", config.Misc->SysopName);
    file.Directive("FROMAKA", main);
    file.Directive("TOAKA", main);
    for (const tTicStatLine &line : stats.WriteBody()) {
        if (line.Outside) file.LiteralLine(line.Text);
        else file.WriteLine(line.Text);
    }
    int rc = file.Close();
    if (rc != 0) TicLog(context, '!', context.Lang->WriteError(file.Name(), rc));
    return rc == 0;
}

}  // namespace korvalin
