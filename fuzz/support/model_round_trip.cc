#include "model_round_trip.h"

#include <filesystem>

#include "config/model_test_env.h"
#include "foundation/fatal_end.h"
#include "scratch.h"

namespace korvalin::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr const char *kModelFiles[] = {"mailrout.cfg", "filerout.cfg", "users.cfg",
                                       "zones.cfg",    "maildivs.cfg", "filedivs.cfg"};

// One run: the model from the Config files given, written back; the Work files it wrote. False
// when the run ends fatally (a routing file without NETAREA), which writes nothing.
bool OneRun(const std::map<std::string, std::string> &files, std::map<std::string, std::string> &written) {
    test::ModelSystem run("fuzz");
    for (const auto &[name, text] : files) run.Put(name, text);
    try {
        run.Load();
    } catch (const tFatalEnd &) {
        return false;
    }
    run.WriteBack();
    for (const char *name : kModelFiles)
        if (fs::exists(run.Work(name))) written[name] = test::ReadAll(run.Work(name));
    return true;
}

}  // namespace

void CheckModelRoundTrip(const std::map<std::string, std::string> &files) {
    // The model's own scratch directories are made below the jail's root.
    static const bool tmpdir = setenv("TMPDIR", tScratch::Get().Root().c_str(), 1) == 0;
    (void)tmpdir;
    tScratchRun run;
    std::map<std::string, std::string> first, second;
    if (!OneRun(files, first)) return;
    // What the first run wrote reads without a fatal end: it has the NETAREA line it had.
    Check(OneRun(first, second), "the written files are read again");
    for (const auto &[name, text] : first) {
        auto again = second.find(name);
        CheckSame(name, text, again == second.end() ? "(not written)" : again->second);
    }
}

}  // namespace korvalin::fuzz
