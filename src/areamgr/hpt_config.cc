/*
 * Turns the area and link model into hpt's include files. WriteHptConfig hands the writer
 * functions to WriteOtherProgParts, and HptAreaLine builds each area line. Area lines and link
 * blocks have to name the same group, hence the shared kGroup. A nonzero model.Point() changes
 * both files: normal areas become passthrough, and the links file gains the localtoss links.
 */
#include "areamgr/hpt_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/area.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/link_state.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// The group hpt's link and access groups are named by.
const char *const kGroup = "korvalin";

void WriteEchos(tExportModel &model, tOtherProgFile &file) {
    const std::pair<const char *, tMailArea *> fixedAreas[] = {
        {"netmailarea", model.NetArea()}, {"badarea", model.BadArea()}, {"dupearea", model.DupeArea()}};
    // A special area the model does not have is nil and gets no line.
    for (const auto &[word, area] : fixedAreas)
        if (area) file.Line(HptAreaLine(model, word, *area));
    file.Line();
    for (tMailArea *area : model.EchoAreas()) file.Line(HptAreaLine(model, "echoarea", *area));
}

void WriteLinks(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->Addresses.empty()) continue;
        file.Line("#" + user->NAME);
        file.Line();
        // Each address gets a complete block of its own, so a user with two addresses appears as
        // two links with the same name, password and settings.
        for (tAKA *aka : model.LinkAddresses(*user)) {
            file.Line("link " + user->NAME);
            file.Line("aka " + aka->Addr.AsString());
            if (tAKA *own = model.Known(aka->OwnAkaID)) file.Line("ouraka " + own->Addr.AsString());
            // Without a packet password the block carries PWD instead, and "secure" lets hpt
            // accept packets with an empty password from its secure inbound.
            if (user->PKTPWD.empty()) {
                file.Line("password " + user->PWD);
                file.Line("allowemptyPktPwd secure");
            } else {
                file.Line("password " + user->PKTPWD);
            }
            file.Line("echomailflavour " + model.Convert.FlavourToStr(user->MailFlavour));
            file.Line(aka->Flag ? "autoareacreate on" : "autoareacreate off");
            file.Line("packer " + model.Convert.PackerToStr(user->PACK));
            file.Line(std::string("linkgrp ") + kGroup);
            file.Line(std::string("accessgrp ") + kGroup);
            file.Line();
        }
        file.Line();
    }
    const int32_t point = model.Point();
    if (point == 0) return;
    // The passthrough tosser is a point of ours: it is linked for every zone we have. Its archiver
    // is the system's default one.
    file.Line("# localtoss-AKAs");
    file.Line();
    const std::string packer = model.PackerWord(model.Config.Misc->Packer);
    for (tAKA *aka : model.ZoneAddresses()) {
        file.Line("link localtoss");
        file.Line("aka " + AddrToStr(tExportModel::PointAddress(aka->Addr.Addr, point)));
        file.Line("ouraka " + aka->Addr.AsString());
        file.Line("echomailflavour normal");
        file.Line("autoareacreate off");
        file.Line("packer " + packer);
        file.Line(std::string("linkgrp ") + kGroup);
        file.Line(std::string("accessgrp ") + kGroup);
        file.Line();
        file.Line();
    }
}

}  // namespace

void WriteAddressLines(tExportModel &model, tOtherProgFile &file) {
    // An address of 7 characters gets 8 blanks in front.
    for (tAKA *aka : model.OwnAddresses()) file.Line("Address " + PadBlanksLeft(aka->Addr.AsString(), 15));
}

std::string HptAreaLine(const tExportModel &model, const std::string &word, const tMailArea &area) {
    const bool normal = area.Kind == tMailArea::Normal;
    const int32_t point = model.Point();
    // With a point set, a normal area is passthrough whatever its own flag says. The netmail, bad
    // and dupe areas keep their path unless they carry the flag themselves.
    const bool passthrough = (area.Flags & AreaFlags::PassThrough) != 0 || (normal && point != 0);
    std::string line = word + " " + area.Tag + " ";
    if (passthrough) {
        line += "passthrough";
    } else {
        // Only a Linux hpt needs the path mapped; otherwise it is written as the model holds it.
        line += model.Config.Hpt->OS == OSType::Linux ? model.Config.Linux->MapPath(area.Path) : area.Path;
    }
    tAKA *own = model.Known(area.GetAKA());
    tAKA *main = model.MainAKA();
    // A normal area names its address whenever it is known. A special area does so only when it
    // differs from the main address: with main ID 1, a netmail area on ID 1 gets no -a, one on ID
    // 2 does.
    if (own && (normal || !main || own->ID != main->ID)) line += " -a " + own->Addr.AsString();
    if (!passthrough) {
        // A passthrough area stores no messages, so it gets no base type. A type other than 'J' or
        // 'S' is left to hpt's default.
        if (area.MsgBaseType == 'J') line += " -b jam";
        else if (area.MsgBaseType == 'S') line += " -b squish";
    }
    if (normal) {
        line += std::string(" -g ") + kGroup + " -dupecheck del";
        // Zero means no limit. Max 500 with Days 0 gives " -$m 500" alone; only when both are zero
        // does -nopack appear.
        if (area.Max == 0 && area.Days == 0) {
            line += " -nopack";
        } else {
            if (area.Max != 0) line += " -$m " + IntToStr(area.Max);
            if (area.Days != 0) line += " -p " + IntToStr(area.Days);
        }
        if (point != 0) {
            // The local tosser's point is listed ahead of the real links, so that hpt passes the
            // area's mail on to it.
            const std::string local = model.AreaPointAddress(area);
            if (!local.empty()) line += " " + local;
        }
    }
    for (const tArea::tLinkEntry &entry : area.LinkEntries()) {
        const tLinkState state = entry.Info.State;
        // A passive link is left out entirely, whatever rights it still holds, so hpt sends it
        // nothing.
        if (state & LinkState::Passive) continue;
        tAKA *link = model.Known(entry.Id);
        if (!link) continue;
        line += " " + link->Addr.AsString();
        // The mask drops other bits of the state, so they cannot disturb the comparison. Receive
        // alone gives -r, Send alone -w; a link with both rights gets the bare address.
        if ((state & LinkState::Active) == LinkState::Receive) line += " -r";
        else if ((state & LinkState::Active) == LinkState::Send) line += " -w";
    }
    return line;
}

void WriteHptConfig(tExportModel &model) {
    const tMainConfig_HPT &section = *model.Config.Hpt;
    const std::string lineEnd = LineEndFor(section.OS);
    // Two calls, because one call takes a single line end for all its parts and the address file
    // does not follow section.OS.
    WriteOtherProgParts(model, '#', "\r\n", {{section.addresscfg, WriteAddressLines}});
    WriteOtherProgParts(model, '#', lineEnd, {{section.echoscfg, WriteEchos}, {section.linkscfg, WriteLinks, kHoldsPasswords}});
}

}  // namespace korvalin
