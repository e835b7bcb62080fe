// The 8088 benchmark's tool (scripts/bench8088.sh runs it): each 8086
// EMUSHIFT.COM given runs /I, /O and /R once on MAME's 4.77 MHz PC, from a
// 360 KB floppy that holds the program and the node directory's files, from
// a sysop's boot floppy that holds DOS, a door and its files beside them,
// and from a hard disk, where its parts are installed. The emulated time of
// the run (from the program's EXEC to its end, the load included) is
// printed with the BIOS disk calls (INT 13h) it made and the time spent in
// them, the sectors they read and wrote beside the floor (the program's
// load and the text, each read or written once), and where the rest of the
// time went, the programs side by side. With EMUSHIFT_XT_TRACE set, every
// disk call and every DOS call goes to standard error.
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
    // The rest of total: DOS's EXEC loading the program (its disk calls
    // apart), the unpacking and start-up up to the program's first DOS
    // call, DOS's own work in the program's calls (their disk calls apart),
    // the screen's share (mame_watch.lua) and the program's own.
    double load = 0, unpack = 0, dos = 0, screen = 0, own = 0;
    unsigned calls = 0, reads = 0, writes = 0, sectorsRead = 0, sectorsWritten = 0;
    std::string why, trace; // trace: one line a disk or DOS call
};

struct Operation {
    const char *args;
    std::vector<std::pair<std::string, std::string>> files; // name, fixture
    std::string reads;                                      // the files the run reads
    std::string writes; // the one whose text it writes (as long as the text it writes)
};

enum Medium { kFloppy, kBootFloppy, kHardDisk };

// The marks of mame_watch.lua: one run's figures.
static Figures FromMarks(const std::string &text) {
    Figures f;
    std::istringstream in(text);
    double start = -1, end = -1, loaded = -1, firstDos = -1, entered = 0, dosEntered = -1;
    double diskInLoad = 0, diskInDos = 0;
    std::string line;
    while (std::getline(in, line)) {
        double at = 0, value = 0;
        char what[16] = "";
        if (sscanf(line.c_str(), "%lf %15s", &at, what) < 2) continue;
        const std::string w = what;
        const char *rest = line.c_str() + line.find(what) + w.size();
        if (w == "start") start = at;
        if (w == "screen" && sscanf(rest, "%lf", &value) == 1) f.screen = value;
        if (w == "end") {
            end = at;
            // A call that ends the program does not come back: DOS's until the end.
            if (dosEntered >= 0) f.dos += at - dosEntered;
        }
        if (start < 0 || end >= 0) continue;
        if (w == "loaded") loaded = at;
        if (w == "disk") {
            unsigned function = 0, count = 0, cx = 0, dx = 0;
            sscanf(rest, "%x %u %x %x", &function, &count, &cx, &dx);
            entered = at;
            ++f.calls;
            if (function == 0x02) ++f.reads, f.sectorsRead += count;
            if (function == 0x03) ++f.writes, f.sectorsWritten += count;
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
        if (w == "back") {
            f.inDisk += at - entered;
            if (loaded < 0) diskInLoad += at - entered;
            if (dosEntered >= 0) diskInDos += at - entered;
        }
        if (w == "dos" && loaded >= 0) {
            unsigned ax = 0;
            sscanf(rest, "%x", &ax);
            if (firstDos < 0) firstDos = at;
            dosEntered = at;
            char call[64];
            snprintf(call, sizeof call, "  %8.3f s  INT 21h %04X\n", at - start, ax);
            f.trace += call;
        }
        if (w == "dosback" && dosEntered >= 0 && loaded >= 0) {
            f.dos += at - dosEntered;
            dosEntered = -1;
        }
    }
    if (start < 0 || end < 0 || loaded < 0 || firstDos < 0) {
        f.why = "no start, loaded, DOS call and end marks";
        return f;
    }
    f.total = end - start;
    f.load = loaded - start - diskInLoad;
    f.unpack = firstDos - loaded;
    f.dos -= diskInDos;
    f.own = f.total - f.inDisk - f.load - f.unpack - f.dos - f.screen;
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

// The door on the boot floppy: its program, overlay, configuration and
// data, bytes that do not pack (a door's program is mostly code), copied
// on before EMUSHIFT and the drop file, as a sysop sets a floppy up.
static const struct {
    const char *name;
    long bytes;
} kDoorFiles[] = {{"DOOR.EXE", 61440}, {"DOOR.OVL", 28672}, {"DOOR.CFG", 900},
                  {"DOOR.DAT", 14000}, {"DOOR.BAT", 120},   {"DOOR.DOC", 22000}};

static std::string DoorBytes(long n, unsigned seed) {
    std::string bytes((size_t)n, '\0');
    for (char &c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = (char)(seed >> 16);
    }
    return bytes;
}

// One run of op from B: (a floppy of the program and the node's files),
// from A: (the boot floppy) or from C: (the hard disk).
static Figures Measure(const FreeDosParts &parts, const std::string &com, const Operation &op,
                       const std::string &runhook, Medium medium) {
    Figures f;
    ScratchDir scratch("emushift-xt-bench", "EMUSHIFT_KEEP_XT");
    const std::string root = scratch.path(), system = root + "/A.IMG", host = root + "/node";
    FatImage node, disk;
    node.path = root + "/B.IMG";
    disk.path = root + "/C.RAW";
    fs::create_directories(host);
    Scenario s;
    s.before = op.files;
    LayOutFiles(s, host);
    fs::copy_file(com, host + "/EMUSHIFT.COM");
    const std::string drive = medium == kHardDisk ? "C:" : medium == kBootFloppy ? "A:" : "B:";
    WriteBatch(host + "/RUN.BAT", "@ECHO OFF\n" + drive + "\nA:\\RUNHOOK.COM /M " + drive +
                                      "\\EMUSHIFT.COM " + op.args + " >NUL\n");
    std::vector<FloppyFile> onSystem = {{"RUNHOOK.COM", runhook}};
    if (medium == kBootFloppy) {
        unsigned seed = 1;
        for (const auto &door : kDoorFiles) {
            WriteFileBytes(host + "/" + door.name, DoorBytes(door.bytes, seed++));
            onSystem.push_back({door.name, host + "/" + door.name});
        }
        onSystem.push_back({"RUN.BAT", host + "/RUN.BAT"});
        onSystem.push_back({"EMUSHIFT.COM", host + "/EMUSHIFT.COM"});
        for (const auto &file : op.files)
            onSystem.push_back({file.first, host + "/" + file.first});
    }
    const char batchDrive = medium == kBootFloppy ? 'A' : 'B';
    if (!MakeSystemFloppy(parts, system, 360, onSystem, batchDrive, batchDrive, &f.why) ||
        !MakeFloppy(node, 360, "", &f.why) ||
        (medium == kHardDisk && !MakeHardDisk(&disk, kHardDiskMegabytes, 4, &f.why)))
        return f;
    if (medium != kBootFloppy) {
        const FatImage &data = medium == kHardDisk ? disk : node;
        if (!CopyIn(node, host + "/RUN.BAT", "/", &f.why)) return f;
        if (!CopyIn(data, host + "/EMUSHIFT.COM", "/", &f.why)) return f;
        for (const auto &file : op.files)
            if (!CopyIn(data, host + "/" + file.first, "/", &f.why)) return f;
    }
    MameMachine machine;
    machine.floppyA = system;
    machine.floppyB = node.path;
    if (medium == kHardDisk) {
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

// Sectors of 512 bytes that n bytes fill.
static unsigned Sectors(uintmax_t n) {
    return (unsigned)((n + 511) / 512);
}

static void PrintHeads(const std::vector<std::pair<std::string, std::string>> &programs,
                       int width) {
    printf("%-5s", "");
    for (const auto &p : programs)
        printf(" | %-*s", width,
               (p.first + " (" + std::to_string(fs::file_size(p.second)) + " bytes)").c_str());
    printf("\n");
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
        {"/I", {{"DORINFO1.DEF", "ra3.def"}}, "DORINFO1.DEF", "DORINFO1.DEF"},
        {"/O",
         {{"DORINFO1.DEF", "ra1.def"}, {"DORINFO1.$$$", "ra3.def"}},
         "DORINFO1.$$$",
         "DORINFO1.$$$"},
        {"/R",
         {{"DORINFO1.DEF", "ra3.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}},
         "DORINFO1.DEF EXITINFO.BBS",
         "DORINFO1.DEF"}};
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
    // chdman; without them only the floppies are measured.
    const bool hardDisk = fs::exists(XtBiosRomPath(&why) + "/xtide/ide_xt.bin,v2.0.0_beta3") &&
                          system("command -v chdman >/dev/null 2>&1") == 0;
    if (!hardDisk)
        fprintf(stderr, "no hard disk: it needs xtide/ide_xt.bin,v2.0.0_beta3 in the XT BIOS "
                        "rompath and chdman (mame-tools)\n");
    const char *names[] = {"360 KB floppy of the program and the node's files",
                           "360 KB boot floppy: DOS, a door and its files, the program, the "
                           "node's files",
                           "10 MB hard disk on an XT-IDE card"};
    bool ok = true;
    for (int m = kFloppy; m <= (hardDisk ? kHardDisk : kBootFloppy); ++m) {
        std::vector<std::vector<Figures>> figures(ops.size());
        printf("8088 PC at 4.77 MHz (MAME), %s: the program's run from EXEC to its end\n",
               names[m]);
        PrintHeads(programs, 46);
        printf("%-5s", "");
        for (size_t i = 0; i < programs.size(); ++i)
            printf(" | %7s %8s %5s %5s %5s %5s %5s", "total", "in 13h", "calls", "reads", "write",
                   "sect", "floor");
        printf("\n");
        for (size_t o = 0; o < ops.size(); ++o) {
            const Operation &op = ops[o];
            printf("%-5s", op.args);
            for (const auto &p : programs) {
                Figures f = Measure(parts, p.second, op, EMUSHIFT_RUNHOOK_PATH, (Medium)m);
                figures[o].push_back(f);
                if (!f.ok) {
                    printf(" | %-46s", "failed");
                    fprintf(stderr, "%s %s: %s\n", p.first.c_str(), op.args, f.why.c_str());
                    ok = false;
                    continue;
                }
                // The floor: the program and the files the run reads, read
                // once, and the text it writes, written once.
                unsigned floor = Sectors(fs::file_size(p.second));
                for (const auto &file : op.files)
                    if (op.reads.find(file.first) != std::string::npos)
                        floor += Sectors(FixtureBytes(file.second).size());
                for (const auto &file : op.files)
                    if (file.first == op.writes) floor += Sectors(FixtureBytes(file.second).size());
                printf(" | %6.2fs %7.2fs %5u %5u %5u %5u %5u", f.total, f.inDisk, f.calls, f.reads,
                       f.writes, f.sectorsRead + f.sectorsWritten, floor);
                if (getenv("EMUSHIFT_XT_TRACE") != nullptr)
                    fprintf(stderr, "%s %s:\n%s", p.first.c_str(), op.args, f.trace.c_str());
            }
            printf("\n");
            fflush(stdout);
        }
        printf("Where the time went, in seconds: DOS loading the program (its disk calls "
               "apart), the\nunpacking and start-up, DOS's work in the program's calls, the "
               "disk calls, the\nscreen and the program's own\n");
        PrintHeads(programs, 46);
        printf("%-5s", "");
        for (size_t i = 0; i < programs.size(); ++i)
            printf(" | %6s %6s %6s %6s %6s %6s", "load", "unpack", "DOS", "disk", "screen", "own");
        printf("\n");
        for (size_t o = 0; o < ops.size(); ++o) {
            printf("%-5s", ops[o].args);
            for (const Figures &f : figures[o]) {
                if (!f.ok)
                    printf(" | %-41s", "failed");
                else
                    printf(" | %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f", f.load, f.unpack, f.dos,
                           f.inDisk, f.screen, f.own);
            }
            printf("\n");
        }
        fflush(stdout);
    }
    return ok ? 0 : 1;
}
