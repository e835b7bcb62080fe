// Starts MAME in a process group of its own with a scratch home, so that no
// configuration, NVRAM or ROM of the user's is read or written, and waits.
#include "mame_runner.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "batch_cases.h"
#include "scenario.h"

namespace fs = std::filesystem;

std::string MameProgram(std::string *why) {
    const char *set = getenv("EMUSHIFT_MAME");
    if (set != nullptr && *set != 0) {
        if (access(set, X_OK) == 0) return set;
        *why = std::string("EMUSHIFT_MAME names no program: ") + set;
        return "";
    }
    int status = -1;
    std::string path = CommandOutput("PATH=$PATH:/usr/games command -v mame", &status);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    if (status == 0 && !path.empty()) return path;
    *why = "mame is not installed";
    return "";
}

std::string XtBiosRomPath(std::string *why) {
    const char *set = getenv("EMUSHIFT_XTBIOS");
    const std::string dir = set != nullptr && *set != 0 ? set : "/opt/xtbios";
    // MAME's rompath holds a directory per machine: pc/ for the BIOS, cga/
    // for the adapter's character ROM.
    for (const std::string &base : {dir, dir + "/roms"})
        if (fs::exists(base + "/pc/pcxtbios31.rom")) return base;
    *why = "no XT BIOS installed: " + dir +
           " holds no pc/pcxtbios31.rom (set EMUSHIFT_XTBIOS to its rompath)";
    return "";
}

std::string MameWatchScript() {
    return EMUSHIFT_MAME_WATCH;
}

MameResult RunMame(const MameMachine &machine) {
    MameResult result;
    std::string why;
    const std::string mame = MameProgram(&why), roms = XtBiosRomPath(&why);
    if (mame.empty() || roms.empty()) {
        result.log = why;
        return result;
    }
    ScratchDir home("emushift-mame", "EMUSHIFT_KEEP_MAME");
    if (home.path().empty()) {
        result.log = "cannot make a scratch home";
        return result;
    }
    const std::string h = home.path(), logPath = h + "/log";
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%d", (int)machine.emulatedSeconds);
    // The Super PC/Turbo XT BIOS 3.1, the CGA, the XT floppy controller
    // and its two 360 KB drives, the serial card; the keyboard, the hard
    // disk controller and the sound card slots left empty (the last holds
    // an XT-IDE card where the machine has a hard disk).
    std::vector<std::string> args = {mame,
                                     "pc",
                                     "-bios",
                                     "v31",
                                     "-rompath",
                                     roms,
                                     "-noreadconfig",
                                     "-homepath",
                                     h,
                                     "-cfg_directory",
                                     h + "/cfg",
                                     "-nvram_directory",
                                     h + "/nvram",
                                     "-snapshot_directory",
                                     h + "/snap",
                                     "-diff_directory",
                                     h + "/diff",
                                     "-video",
                                     "none",
                                     "-sound",
                                     "none",
                                     "-nothrottle",
                                     "-skip_gameinfo",
                                     "-kbd",
                                     "",
                                     "-isa4",
                                     "",
                                     "-isa5",
                                     machine.hardDisk.empty() ? "" : "xtide",
                                     "-seconds_to_run",
                                     seconds,
                                     "-autoboot_script",
                                     MameWatchScript(),
                                     "-flop1",
                                     machine.floppyA};
    if (!machine.floppyB.empty()) {
        args.push_back("-flop2");
        args.push_back(machine.floppyB);
    }
    // A hard disk on an XT-IDE card in the sound card's slot; its option
    // ROM is the XTIDE Universal BIOS, xtide/ide_xt.bin,v2.0.0_beta3 in the
    // rompath (the name MAME gives its default version).
    if (!machine.hardDisk.empty()) {
        args.push_back("-hard");
        args.push_back(machine.hardDisk);
    }
    std::vector<std::pair<std::string, std::string>> env = {{"HOME", h},
                                                            {"SDL_VIDEODRIVER", "dummy"},
                                                            {"SDL_AUDIODRIVER", "dummy"},
                                                            {"EMUSHIFT_MAME_END", h + "/ended"}};
    if (!machine.marks.empty()) env.push_back({"EMUSHIFT_MAME_MARKS", machine.marks});
    DeadlineRun run = RunWithDeadline(args, env, logPath, machine.timeoutSeconds);
    if (!run.started) {
        result.log = "cannot fork";
        return result;
    }
    result.started = true;
    result.finished = run.finished;
    result.seconds = run.seconds;
    result.ended = fs::exists(h + "/ended");
    result.log = ReadFileBytes(logPath);
    return result;
}
