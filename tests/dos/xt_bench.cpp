// The 8088 benchmark's tool (scripts/bench8088.sh runs it): each 8086
// EMUSHIFT.COM given runs /I, /O and /R once on MAME's 4.77 MHz PC, from a
// 360 KB floppy that holds the program and the node directory's files (and
// again from a hard disk, where its parts are installed), and
// the emulated time of the run (from the program's EXEC to its end, the
// load included) is printed with the BIOS disk calls (INT 13h) it made and
// the time spent in them, the programs side by side. With EMUSHIFT_XT_TRACE
// set, every disk call goes to standard error.
//   emushift_xt_bench LABEL=COM [LABEL=COM ...]
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch_cases.h"
#include "fat_image.h"
#include "freedos_lane.h"
#include "mame_runner.h"
#include "scenario.h"

namespace fs = std::filesystem;

struct Figures {
    bool ok = false;
    double total = 0, inDisk = 0;
    unsigned calls = 0, reads = 0, writes = 0, sectors = 0;
    std::string why, trace; // trace: one line a disk call
};

struct Operation {
    const char *args;
    std::vector<std::pair<std::string, std::string>> files; // name, fixture
};

// The marks of mame_watch.lua: one run's figures.
static Figures FromMarks(const std::string &text) {
    Figures f;
    std::istringstream in(text);
    double start = -1, end = -1, entered = 0;
    std::string line;
    while (std::getline(in, line)) {
        double at = 0;
        char what[16] = "";
        unsigned function = 0, count = 0, cx = 0, dx = 0;
        if (sscanf(line.c_str(), "%lf %15s %x %u %x %x", &at, what, &function, &count, &cx, &dx) <
            2)
            continue;
        const std::string w = what;
        if (w == "start") start = at;
        if (w == "end") end = at;
        if (start < 0 || end >= 0) continue;
        if (w == "disk") {
            entered = at;
            ++f.calls;
            if (function == 0x02) ++f.reads;
            if (function == 0x03) ++f.writes;
            if (function == 0x02 || function == 0x03) f.sectors += count;
            // CH the cylinder, CL the sector, DH the head, DL the drive.
            char call[96];
            snprintf(call, sizeof call,
                     "  %8.3f s  %s drive %02X cylinder %2u head %u sector %2u x %u\n", at - start,
                     function == 0x02   ? "read "
                     : function == 0x03 ? "write"
                                        : "other",
                     dx & 0xFF, cx >> 8 | (cx & 0xC0) << 2, dx >> 8, cx & 0x3F, count);
            f.trace += call;
        }
        if (w == "back") f.inDisk += at - entered;
        if (w == "dos") {
            char call[64];
            snprintf(call, sizeof call, "  %8.3f s  INT 21h %04X\n", at - start, function);
            f.trace += call;
        }
    }
    if (start < 0 || end < 0) {
        f.why = "no start and end marks";
        return f;
    }
    f.total = end - start;
    f.ok = true;
    return f;
}

// The hard disk of the benchmark: 10 MB on an XT-IDE card, clusters of
// 2 KB, made with mtools and turned into the CHD MAME takes by chdman.
enum { kHardDiskMegabytes = 10, kHardDiskHeads = 16, kHardDiskSectors = 63 };

static bool MakeChd(const std::string &raw, const std::string &chd, std::string *why) {
    long cylinders = (long)(fs::file_size(raw) / (kHardDiskHeads * kHardDiskSectors * 512));
    std::string command = "chdman createhd -i " + ShellQuote(raw) + " -o " + ShellQuote(chd) +
                          " -c none -chs " + std::to_string(cylinders) + "," +
                          std::to_string(kHardDiskHeads) + "," + std::to_string(kHardDiskSectors) +
                          " >/dev/null 2>&1";
    if (system(command.c_str()) == 0) return true;
    *why = "chdman cannot make " + chd + " (mame-tools)";
    return false;
}

// One run of op from B: (a floppy), or from C: (the hard disk) when hard.
static Figures Measure(const FreeDosParts &parts, const std::string &com, const Operation &op,
                       const std::string &runhook, bool hard) {
    Figures f;
    ScratchDir scratch("emushift-xt-bench", "EMUSHIFT_KEEP_XT");
    const std::string root = scratch.path(), system = root + "/A.IMG", host = root + "/node";
    FatImage node, disk;
    node.path = root + "/B.IMG";
    disk.path = root + "/C.RAW";
    fs::create_directories(host);
    if (!MakeSystemFloppy(parts, system, 360, {{"RUNHOOK.COM", runhook}}, 'B', 'B', &f.why) ||
        !MakeFloppy(node, 360, "", &f.why) ||
        (hard && !MakeHardDisk(&disk, kHardDiskMegabytes, 4, &f.why)))
        return f;
    const FatImage &data = hard ? disk : node;
    const std::string drive = hard ? "C:" : "B:";
    Scenario s;
    s.before = op.files;
    LayOutFiles(s, host);
    fs::copy_file(com, host + "/EMUSHIFT.COM");
    WriteBatch(host + "/RUN.BAT", "@ECHO OFF\n" + drive + "\nA:\\RUNHOOK.COM /M " + drive +
                                      "\\EMUSHIFT.COM " + op.args + " >NUL\n");
    if (!CopyIn(node, host + "/RUN.BAT", "/", &f.why)) return f;
    if (!CopyIn(data, host + "/EMUSHIFT.COM", "/", &f.why)) return f;
    for (const auto &file : op.files)
        if (!CopyIn(data, host + "/" + file.first, "/", &f.why)) return f;
    MameMachine machine;
    machine.floppyA = system;
    machine.floppyB = node.path;
    if (hard) {
        machine.hardDisk = root + "/C.CHD";
        if (!MakeChd(disk.path, machine.hardDisk, &f.why)) return f;
    }
    machine.emulatedSeconds = 300;
    machine.timeoutSeconds = 300;
    machine.marks = root + "/marks";
    MameResult run = RunMame(machine);
    if (!run.ended) {
        f.why = "the machine did not end by itself: " + run.log;
        return f;
    }
    return FromMarks(ReadFileBytes(machine.marks));
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: emushift_xt_bench LABEL=COM [LABEL=COM ...]\n");
        return 2;
    }
    FreeDosParts parts;
    std::string why;
    if (MameProgram(&why).empty() || XtBiosRomPath(&why).empty() || !FindFreeDos(&parts, &why)) {
        fprintf(stderr, "cannot run the 8088 benchmark: %s\n", why.c_str());
        return 77;
    }
    const std::vector<Operation> ops = {
        {"/I", {{"DORINFO1.DEF", "ra3.def"}}},
        {"/O", {{"DORINFO1.DEF", "ra1.def"}, {"DORINFO1.$$$", "ra3.def"}}},
        {"/R", {{"DORINFO1.DEF", "ra3.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}}}};
    std::vector<std::pair<std::string, std::string>> programs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            fprintf(stderr, "not LABEL=COM: %s\n", argv[i]);
            return 2;
        }
        programs.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
    }
    // The hard disk needs the XTIDE Universal BIOS beside the XT BIOS, and
    // chdman; without them only the floppy is measured.
    const bool hardDisk = fs::exists(XtBiosRomPath(&why) + "/xtide/ide_xt.bin,v2.0.0_beta3") &&
                          system("command -v chdman >/dev/null 2>&1") == 0;
    if (!hardDisk)
        fprintf(stderr, "no hard disk: it needs xtide/ide_xt.bin,v2.0.0_beta3 in the XT BIOS "
                        "rompath and chdman (mame-tools)\n");
    bool ok = true;
    for (int hard = 0; hard <= (hardDisk ? 1 : 0); ++hard) {
        printf("8088 PC at 4.77 MHz (MAME), %s: the program's run from EXEC to its end\n",
               hard ? "10 MB hard disk on an XT-IDE card" : "360 KB floppy");
        printf("%-5s", "");
        for (const auto &p : programs)
            printf(" | %-34s",
                   (p.first + " (" + std::to_string(fs::file_size(p.second)) + " bytes)").c_str());
        printf("\n%-5s", "");
        for (size_t i = 0; i < programs.size(); ++i)
            printf(" | %7s %8s %5s %5s %5s", "total", "in 13h", "calls", "reads", "write");
        printf("\n");
        for (const Operation &op : ops) {
            printf("%-5s", op.args);
            for (const auto &p : programs) {
                Figures f = Measure(parts, p.second, op, EMUSHIFT_RUNHOOK_PATH, hard != 0);
                if (!f.ok) {
                    printf(" | %-34s", "failed");
                    fprintf(stderr, "%s %s: %s\n", p.first.c_str(), op.args, f.why.c_str());
                    ok = false;
                    continue;
                }
                printf(" | %6.2fs %7.2fs %5u %5u %5u", f.total, f.inDisk, f.calls, f.reads,
                       f.writes);
                if (getenv("EMUSHIFT_XT_TRACE") != nullptr)
                    fprintf(stderr, "%s %s:\n%s", p.first.c_str(), op.args, f.trace.c_str());
            }
            printf("\n");
            fflush(stdout);
        }
    }
    return ok ? 0 : 1;
}
