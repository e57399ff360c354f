/*
 * Turns the export model into the text of five include files. WriteSquishConfig pairs each
 * configured file name with a writer, and WriteOtherProgParts gets that table together with the
 * comment character and the line end. The writers take links, areas and addresses from the model
 * and put out whole lines. Area lines come from SquishAreaLine as a string, so WriteEchoRouting
 * can drop an empty one. Where addresses are listed in a row, the last one written is carried
 * along in previous for WriteAddrAbbrev, and it must start blank on every new line.
 */
#include "areamgr/squish_config.h"

#include "areamgr/export_model.h"
#include "areamgr/hpt_config.h"
#include "areamgr/other_progs_file.h"
#include "config/area.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/link_state.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Addresses on one "Pack" line; a longer list goes on further lines.
constexpr int kPackAddressesPerLine = 8;

void WriteEchoRouting(tExportModel &model, tOtherProgFile &file) {
    const std::pair<const char *, tMailArea *> fixedAreas[] = {
        {"NETAREA", model.NetArea()}, {"BADAREA", model.BadArea()}, {"DUPEAREA", model.DupeArea()}};
    for (const auto &[word, area] : fixedAreas) {
        if (!area) continue;
        const std::string line = SquishAreaLine(model, word, *area);
        if (!line.empty()) file.Line(line);
    }
    file.Line();
    for (tMailArea *area : model.EchoAreas()) {
        const std::string line = SquishAreaLine(model, "ECHOAREA", *area);
        if (!line.empty()) file.Line(line);
    }
}

// A link whose packer equals the general one in Misc gets no block here. A full line is written
// only when a further address turns up, so ten addresses give lines of eight and two, while
// exactly eight give one line, written after the loop, and no bare "Pack" head follows.
void WritePack(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->PACK == model.Config.Misc->Packer) continue;
        file.Line(";" + user->NAME);
        const std::string head = "Pack " + model.Convert.PackerToStr(user->PACK);
        std::string line;
        TFTNAddr previous;
        int onLine = 0;
        for (tAKA *aka : model.LinkAddresses(*user)) {
            if (onLine == kPackAddressesPerLine) {
                file.Line(line);
                onLine = 0;
            }
            if (onLine == 0) {
                line = head;
                // Each line has to be readable alone, so its first address must not be shortened
                // against the last one of the line before.
                previous = TFTNAddr();
            }
            WriteAddrAbbrev(line, previous, aka->Addr.Addr, " ");
            previous = aka->Addr.Addr;
            ++onLine;
        }
        if (onLine > 0) file.Line(line);
        file.Line();
    }
}

void WritePacketPasswords(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->PKTPWD.empty()) continue;
        file.Line(";" + user->NAME);
        for (tAKA *aka : model.LinkAddresses(*user))
            file.Line("Password " + PadBlanksLeft(aka->Addr.AsString(), 15) + " " + user->PKTPWD);
        file.Line();
    }
}

// The block for the point comes first and starts from the first own address. If that is missing or
// unknown, only the heading and a blank line are written. Own addresses that are points themselves
// get no route.
void WriteRoutes(tExportModel &model, tOtherProgFile &file) {
    const int32_t point = model.Point();
    if (point != 0) {
        file.Line(";Passthroughtossing");
        const std::vector<int32_t> &ids = model.OwnAKAs.OwnAkaIds;
        if (tAKA *first = ids.empty() ? nullptr : model.Known(ids.front())) {
            const std::string local = AddrToStr(tExportModel::PointAddress(first->Addr.Addr, point));
            file.Line("Send  Normal " + local);
            for (tAKA *own : model.OwnAddresses()) {
                if (own->Addr.Addr.Point != 0) continue;
                file.Line("Route Normal " + local + " " + AddrToStr(tExportModel::PointAddress(own->Addr.Addr, point)));
            }
        }
        file.Line();
    }
    for (tUser *user : model.Links()) {
        file.Line(";" + user->NAME);
        for (tAKA *aka : model.LinkAddresses(*user)) {
            const std::string text = aka->Addr.AsString();
            file.Line("Send  " + model.Convert.FlavourToStr(aka->MailFlavour) + " " + text);
            file.Line("Route " + model.Convert.FlavourToStr(aka->NetmailFlavour) + " " + text + " " + text);
        }
        file.Line();
    }
}

}  // namespace

std::string SquishAreaLine(const tExportModel &model, const std::string &word, const tMailArea &area) {
    if (area.MsgBaseType != 'F' && area.MsgBaseType != 'S') return {};
    const bool normal = area.Kind == tMailArea::Normal;
    std::string line = word + " " + area.Tag + " " + area.Path;
    tAKA *own = model.Known(area.GetAKA());
    tAKA *main = model.MainAKA();
    // A normal area names its own address whenever that is known; the other kinds do so only if it
    // differs from the main one or there is no main one.
    if (own && (normal || !main || own->ID != main->ID)) line += " -p" + own->Addr.AsString();
    TFTNAddr previous;
    if (area.MsgBaseType == 'F') {
        line += " -F";
    } else {
        // Days is written even when 0, the other two limits only when set: Days 30, Max 500 and
        // Skip 0 give " -$ -$d30 -$m500".
        line += " -$ -$d" + IntToStr(area.Days);
        if (area.Max != 0) line += " -$m" + IntToStr(area.Max);
        if (area.Skip != 0) line += " -$s" + IntToStr(area.Skip);
    }
    if (area.Flags & AreaFlags::PassThrough) {
        line += " -0";
    } else if (word == "ECHOAREA" && model.Point() != 0) {
        // With a point set, an echo area that is not passthrough itself becomes so, and the
        // point's address goes first in the list, ahead of the links.
        line += " -0";
        tAKA *base = own ? own : main;
        if (base) {
            const TFTNAddr local = tExportModel::PointAddress(base->Addr.Addr, model.Point());
            WriteAddrAbbrev(line, previous, local, " ");
            previous = local;
        }
    }
    for (const tArea::tLinkEntry &entry : area.LinkEntries()) {
        const tLinkState state = entry.Info.State;
        if (state & LinkState::Passive) continue;
        tAKA *link = model.Known(entry.Id);
        if (!link) continue;
        // Applies when Receive is the only one of the Active bits set. The address after -x is
        // written in full and leaves previous alone; the link still follows in the list.
        if ((state & LinkState::Active) == LinkState::Receive) line += " -x" + link->Addr.AsString();
        WriteAddrAbbrev(line, previous, link->Addr.Addr, " ");
        previous = link->Addr.Addr;
    }
    return line;
}

void WriteSquishConfig(tExportModel &model) {
    const tMainConfig_Squish &section = *model.Config.Squish;
    WriteOtherProgParts(model, ';', "\r\n",
                        {{section.AddressCfg, WriteAddressLines},
                         {section.EchoRoutCfg, WriteEchoRouting},
                         {section.PackCfg, WritePack},
                         {section.PktPWDCfg, WritePacketPasswords, kHoldsPasswords},
                         {section.RouteCfg, WriteRoutes}});
}

}  // namespace korvalin
