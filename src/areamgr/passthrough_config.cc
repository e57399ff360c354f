/*
 * Writes four linked files for hpt: "config", which includes the other three, then "misc.conf",
 * "links.conf" and "echos.conf". Two views of the file system run side by side: the files are
 * opened through Directory, as this program sees it, while the paths inside them are built by
 * tTosserPaths from WriteDirectory and NewAreaDirectory. TosserOS decides both the separator and
 * the line ends. If "config" cannot be opened, none of the others is attempted.
 */
#include "areamgr/passthrough_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// The paths as the passthrough tosser sees them, joined with its own separator.
struct tTosserPaths {
    std::string Sep;
    std::string WD;
    std::string NAD;
    // Puts Sep before each part: with Sep "/" and base "/hpt", the parts "inbound" and "secure"
    // give "/hpt/inbound/secure". The base is taken as it stands, so one that ends in a separator
    // gets a second.
    std::string Under(const std::string &base, std::initializer_list<const char *> parts) const {
        std::string path = base;
        for (const char *part : parts) path += Sep + part;
        return path;
    }
};

void WriteMiscConf(tExportModel &model, const std::string &directory, const tTosserPaths &p,
                   const std::string &lineEnd) {
    tOtherProgFile file(model.Rti);
    // The name has '/' whatever TosserOS says, because this program opens it; only the paths
    // inside the file follow p.Sep.
    if (!file.OpenNew('#', directory + "/misc.conf", lineEnd)) return;
    for (const char *line : {"#", "# please adjust these settinsg", "#", "#nodelistdir - not really important",
                             "#afterunpack CMD", "#", "#Pack zip /usr/local/bin/zip -j -9 -g -q $a $f",
                             "#Unpack \"/usr/local/bin/unzip -joLqq $a -d $p\" 0 504b0304", "#"})
        file.Line(line);
    file.Line("netmailarea netmail " + p.Under(p.NAD, {"netmail"}) + " -b Squish");
    file.Line("badarea badarea      " + p.Under(p.NAD, {"badmail"}) + " -b Squish");
    file.Line("dupearea dupearea    " + p.Under(p.NAD, {"dupemail"}) + " -b Squish");
    file.Close();
}

void WriteHptSetup(tExportModel &model) {
    const tMainConfig_PassthroughTossing &section = *model.Config.PassThroughTossing;
    const tMainConfig_Misc &misc = *model.Config.Misc;
    const std::string lineEnd = LineEndFor(section.TosserOS);
    const tTosserPaths p{section.TosserOS == OSType::Linux ? "/" : "\\", section.WriteDirectory,
                         section.NewAreaDirectory};
    const std::string &dir = section.Directory;
    const int32_t point = section.Point;
    const std::vector<tAKA *> zoneAddresses = model.ZoneAddresses();
    // Used for the "address" lines and again for "ouraka" in links.conf, so that each link names
    // an address the tosser also has as its own.
    auto pointText = [point](const tAKA *aka) { return AddrToStr(tExportModel::PointAddress(aka->Addr.Addr, point)); };

    tOtherProgFile config(model.Rti);
    if (!config.Open('#', dir + "/config", lineEnd)) return;
    config.Line("Name " + misc.BBSName);
    config.Line("location " + misc.City);
    config.Line("sysop " + misc.SysopName);
    for (tAKA *aka : zoneAddresses) config.Line("address " + pointText(aka));
    config.Line("#");
    config.Line("inbound " + p.Under(p.WD, {"inbound", "nonsecure"}));
    config.Line("protinbound " + p.Under(p.WD, {"inbound", "secure"}));
    config.Line("outbound " + p.Under(p.WD, {"outbound", "out"}));
    config.Line("tempinbound " + p.Under(p.WD, {"temp", "inbound"}));
    config.Line("tempoutbound " + p.Under(p.WD, {"temp", "outbound"}));
    config.Line("msgbasedir " + p.NAD);
    config.Line("#");
    config.Line("importlog " + p.Under(p.WD, {"import.log"}));
    config.Line("linkwithimportlog yes");
    config.Line("logfiledir " + p.Under(p.WD, {"log"}));
    config.Line("dupehistorydir " + p.Under(p.WD, {"dupes"}));
    config.Line("lockfile " + p.Under(p.WD, {"hpt.lck"}));
    config.Line("reportto netmail");
    config.Line();
    // Included through WriteDirectory but written through Directory: both settings must lead to
    // the same place, or the tosser will not find these files.
    for (const char *name : {"misc.conf", "links.conf", "echos.conf"}) config.Line("include " + p.Under(p.WD, {name}));
    // "config" is still unfinished at this point and takes its place only at Close, after
    // misc.conf has had its turn.
    WriteMiscConf(model, dir, p, lineEnd);
    config.Close();

    tOtherProgFile links(model.Rti);
    // A links.conf that cannot be opened does not end the setup; echos.conf still follows.
    if (links.Open('#', dir + "/links.conf", lineEnd)) {
        const tMainConfig_DefaultMailAreaSettings &defaults = *model.Config.DefaultMailAreaSettings;
        // One link for each zone address. "aka" is this system's own address and "ouraka" the
        // point's, so the tosser's partner is this system itself.
        for (tAKA *aka : zoneAddresses) {
            // A zone without zone info still gets its block, only with no name after "Link".
            const tOwnAKA_ZoneInfo *info = model.ZoneInfoOf(aka->Addr.Addr);
            links.Line("Link " + (info ? info->Name : std::string()));
            links.Line("aka " + aka->Addr.AsString());
            links.Line("ouraka " + pointText(aka));
            links.Line("autoareacreate on");
            // With Days 30 and Max 500 the line ends in "-b Squish -p 30 -$m 500 -dupecheck move".
            links.Line("autoareacreatedefaults -b Squish -p " + IntToStr(defaults.Days) + " -$m " +
                       IntToStr(defaults.Max) + " -dupecheck move");
            links.Line("autoareacreatefile " + p.Under(p.WD, {"echos.conf"}));
            for (const char *line : {"packer zip", "echomailflavour normal", "linkgrp f", "accessgrp f", "#"})
                links.Line(line);
        }
        links.Close();
    }

    // The passthrough tosser adds the areas it creates to this file itself.
    tOtherProgFile echos(model.Rti);
    // Closed at once, so a new file holds just the header line. On later runs OpenNew returns
    // false and the areas collected there survive.
    if (echos.OpenNew('#', dir + "/echos.conf", lineEnd)) echos.Close();
}

}  // namespace

void WritePassthroughTossing(tExportModel &model) {
    const tMainConfig_PassthroughTossing &section = *model.Config.PassThroughTossing;
    // With another tosser chosen, files from an earlier setup are neither changed nor removed.
    if (section.Tosser != Tosser::HPT) return;
    // Without a directory the setup would land in the file-system root.
    if (section.Directory.empty()) return;
    tExportTrace trace(model, "hpt");
    WriteHptSetup(model);
}

}  // namespace korvalin
