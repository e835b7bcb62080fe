// The FreeDOS lane: EMUSHIFT.COM (either variant, as built) on the FreeDOS
// kernel and FreeCOM in QEMU. The scenario table's DOS cases run in one
// boot, each in a directory of its own on a FAT hard disk, and are checked
// against the same expected results as everywhere, the files' times and
// attributes as the kernel left them on the disk. Then the rows only a real
// kernel makes: full disks at every step, Ctrl-Break during a run, and
// power cuts at every disk write of a run, each followed by the natural
// next command.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <mutex>

#include "batch_cases.h"
#include "dos_cases.h"
#include "fat_image.h"
#include "freedos_lane.h"
#include "qemu_runner.h"
#include "scenario.h"
#include "robust/case_name.h"

namespace fs = std::filesystem;

// ---- The machine --------------------------------------------------------

// The parts and tools every boot of this lane uses.
struct Lane {
    FreeDosParts parts;
    std::string why; // why the lane cannot run here; "" when it can
};

static const Lane &TheLane() {
    static Lane lane;
    static bool done = false;
    if (done) return lane;
    done = true;
    if (QemuProgram().empty())
        lane.why = "qemu-system-i386 is not installed";
    else if (!HaveMtools())
        lane.why = "mtools is not installed";
    else
        FindFreeDos(&lane.parts, &lane.why);
    return lane;
}

// The tools on the system floppy, A:.
static const std::vector<FloppyFile> kTools = {{"EMUSHIFT.COM", EMUSHIFT_COM_PATH},
                                               {"SCRDUMP.COM", EMUSHIFT_SCRDUMP_PATH},
                                               {"RUNHOOK.COM", EMUSHIFT_RUNHOOK_PATH}};
static const char kProgram[] = "A:\\EMUSHIFT.COM", kRunhook[] = "A:\\RUNHOOK.COM",
                  kScrdump[] = "A:\\SCRDUMP.COM";

// One boot: the system floppy, the case disk as C:, and what came back.
struct Boot {
    ScratchDir scratch{"emushift-freedos", "EMUSHIFT_KEEP_FREEDOS"};
    CaseDisk disk;
    QemuResult run;
    std::string back; // the case directories as read back
    std::vector<std::string> skipped;
    std::string problem; // what went wrong before or after the run
};

// Runs cases in one boot on a 16 MB case disk (clusters of 2 KB); with
// hook, every case's program runs under RUNHOOK with it (as "/R1").
static void BootCases(Boot *boot, const std::vector<Scenario> &cases, double timeout,
                      const std::string &hook = "") {
    const Lane &lane = TheLane();
    const std::string &root = boot->scratch.path();
    const std::string floppy = root + "/A.IMG";
    boot->disk.image.path = root + "/C.IMG";
    if (!MakeSystemFloppy(lane.parts, floppy, 1440, kTools, 'C', 'C', &boot->problem) ||
        !MakeHardDisk(&boot->disk.image, 16, 4, &boot->problem) ||
        !LayOutCaseDisk(&boot->disk, cases,
                        hook.empty() ? kProgram
                                     : std::string(kRunhook) + " " + hook + " " + kProgram,
                        hook.empty() ? kRunhook : std::string(kRunhook) + " " + hook, kScrdump,
                        root, &boot->skipped, &boot->problem))
        return;
    QemuMachine machine;
    machine.floppy = floppy;
    machine.disks = {boot->disk.image.path};
    machine.timeoutSeconds = timeout;
    boot->run = RunQemu(machine);
    boot->back = root + "/back";
    fs::create_directory(boot->back);
    ReadCaseDisk(boot->disk, boot->back, &boot->problem);
}

// ---- The table ------------------------------------------------------------

static const Boot &TableBoot() {
    static Boot boot;
    static bool done = false;
    if (done) return boot;
    done = true;
    std::vector<Scenario> cases = RealDosScenarios();
    // Some 14 s alone, but ten times that beside the other lanes of the
    // test run: the margin is for a loaded machine, and only a hang uses it.
    BootCases(&boot, cases, 120 + 2.0 * (double)cases.size());
    return boot;
}

TEST(FreeDosTable, RunsEveryCaseToTheEnd) {
    const Boot &boot = TableBoot();
    ASSERT_EQ("", boot.problem);
    ASSERT_TRUE(boot.run.started) << boot.run.log;
    EXPECT_TRUE(CaseDiskFinished(boot.disk)) << "the batch did not get to its end";
    EXPECT_TRUE(boot.run.finished && boot.run.exitCode == kQemuEnded)
        << "the machine did not end by itself within the time limit (" << boot.run.seconds
        << " s): a case hangs; the first case without a SCREEN.BIN is the one\n"
        << "the screen then:\n"
        << boot.run.screen << boot.run.log;
}

class FreeDosCase : public testing::TestWithParam<Scenario> {};

TEST_P(FreeDosCase, Run) {
    const Scenario &s = GetParam();
    const Boot &boot = TableBoot();
    SCOPED_TRACE("case " + s.name + ", cases.txt line " + std::to_string(s.lineNumber));
    ASSERT_EQ("", boot.problem);
    size_t at = 0;
    while (at < boot.disk.cases.size() && boot.disk.cases[at].name != s.name)
        ++at;
    ASSERT_LT(at, boot.disk.cases.size()) << "not laid out";
    const std::string dir = boot.back + "/" + boot.disk.dirs[at];
    ASSERT_TRUE(fs::exists(dir + "/SCREEN.BIN")) << "the batch never finished this case";
    // A real kernel keeps the times the program sets: every drop file
    // keeps the time it was laid out with, rewritten or not.
    EXPECT_EQ("", CaseResultProblems(s, dir, true));
    const std::string readOnly = s.Setting("readonly");
    if (!readOnly.empty()) {
        struct stat st;
        if (stat((dir + "/" + readOnly).c_str(), &st) == 0) {
            EXPECT_EQ(0u, st.st_mode & 0200) << readOnly << " lost its read-only attribute";
        }
    }
    // QEMU's VGA BIOS (SeaVGABIOS) scrolls as DOSBox does: the line it
    // opens at the bottom is blanked in attribute 07.
    std::string screen = CaseScreenProblems(s, dir, true);
    EXPECT_TRUE(screen.empty()) << screen;
}

INSTANTIATE_TEST_SUITE_P(Table, FreeDosCase, testing::ValuesIn(RealDosScenarios()),
                         CaseName<Scenario>);

// Every case again in a boot of its own with each read of the program's cut
// to a byte (RUNHOOK /R1), as a network drive may cut them: DOS's open tells
// no length, so every file ends only at a read that returns nothing, and
// each case must end as with whole reads, times and attributes as above.
TEST(FreeDosShortReads, EveryCaseEndsAsWithWholeReads) {
    Boot boot;
    std::vector<Scenario> cases = RealDosScenarios();
    BootCases(&boot, cases, 120 + 2.0 * (double)cases.size(), "/R1");
    ASSERT_EQ("", boot.problem);
    ASSERT_TRUE(boot.run.finished && boot.run.exitCode == kQemuEnded)
        << "the machine did not end by itself within the time limit (" << boot.run.seconds
        << " s)\nthe screen then:\n"
        << boot.run.screen << boot.run.log;
    int failed = 0;
    for (size_t at = 0; at < boot.disk.cases.size(); ++at) {
        const Scenario &s = boot.disk.cases[at];
        const std::string dir = boot.back + "/" + boot.disk.dirs[at];
        std::string problems =
            fs::exists(dir + "/SCREEN.BIN")
                ? CaseResultProblems(s, dir, true) + CaseScreenProblems(s, dir, true)
                : "the batch never finished this case\n";
        if (problems.empty()) continue;
        // The first few in full, the rest by name.
        if (++failed <= 3)
            ADD_FAILURE() << s.name << " (cases.txt line " << s.lineNumber << "):\n" << problems;
        else
            ADD_FAILURE() << s.name << " (cases.txt line " << s.lineNumber << ")";
    }
    EXPECT_EQ(0, failed) << "of " << boot.disk.cases.size() << " cases";
}

// ---- Boots of their own -------------------------------------------------------
// The rows below run one command (or a few) in a boot of its own: the case
// directory \P on a small hard disk C: of its own, the batch and the
// statuses on a floppy B: of its own, so that nothing but the program under
// test writes to C:.

typedef std::map<std::string, std::string> Files; // name, bytes

// The system floppy these boots share (QEMU opens it read-only).
static const std::string &SharedFloppy() {
    static ScratchDir dir("emushift-freedos", "EMUSHIFT_KEEP_FREEDOS");
    static std::string path;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (!path.empty() || dir.path().empty()) return path;
    std::string why;
    if (MakeSystemFloppy(TheLane().parts, dir.path() + "/A.IMG", 1440, kTools, 'C', 'B', &why))
        path = dir.path() + "/A.IMG";
    return path;
}

// Lays files out in \P of a new 4 MB disk at path (clusters of 2 KB), each
// with the fixed time of the table's files.
static bool MakeCaseDisk(const std::string &path, const Files &files, std::string *why) {
    FatImage image;
    image.path = path;
    if (!MakeHardDisk(&image, 4, 4, why)) return false;
    const std::string host = path + ".P";
    std::error_code ignored;
    fs::remove_all(host, ignored);
    fs::create_directories(host + "/P");
    Scenario s;
    for (const auto &file : files) {
        WriteFileBytes(host + "/P/" + file.first, file.second);
        struct timespec times[2] = {{LaidOutTime(s, file.first), 0},
                                    {LaidOutTime(s, file.first), 0}};
        utimensat(AT_FDCWD, (host + "/P/" + file.first).c_str(), times, 0);
    }
    bool copied = CopyIn(image, host + "/P", "/", why);
    fs::remove_all(host, ignored);
    return copied;
}

static FatImage CaseImage(const std::string &path) {
    FatImage image;
    image.path = path;
    image.offset = 63 * 512;
    return image;
}

// What a boot of its own left: the files of C:\P, those of B:.
struct Left {
    QemuResult run;
    Files caseFiles, floppyFiles;
    std::map<std::string, time_t> times; // of C:\P's files
    std::string problem;
};

// Reads every file of the host directory dir.
static void ReadDir(const std::string &dir, Files *files, std::map<std::string, time_t> *times) {
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        (*files)[name] = ReadFileBytes(it->path().string());
        struct stat st;
        if (times != nullptr && stat(it->path().c_str(), &st) == 0) (*times)[name] = st.st_mtime;
    }
}

// Boots with the case disk at disk and batch as RUN.BAT on B: (run from the
// root of C:), with the files onB beside it, then reads back C:\P and B:
// (unless readBack is false).
static Left BootBatch(const std::string &disk, const std::string &batch, const std::string &scratch,
                      bool breaks = false, bool readBack = true, const Files &onB = {}) {
    Left left;
    const std::string floppyB = scratch + "/B.IMG", host = scratch + "/batch";
    FatImage b;
    b.path = floppyB;
    std::error_code ignored;
    fs::remove_all(host, ignored);
    fs::create_directories(host);
    if (SharedFloppy().empty()) {
        left.problem = "no system floppy";
        return left;
    }
    if (!MakeFloppy(b, 360, "", &left.problem) || !WriteBatch(host + "/RUN.BAT", batch) ||
        !CopyIn(b, host + "/RUN.BAT", "/", &left.problem))
        return left;
    for (const auto &file : onB) {
        WriteFileBytes(host + "/" + file.first, file.second);
        if (!CopyIn(b, host + "/" + file.first, "/", &left.problem)) return left;
    }
    QemuMachine machine;
    machine.floppy = SharedFloppy();
    machine.floppyB = floppyB;
    machine.disks = {disk};
    machine.timeoutSeconds = 120;
    machine.breaks = breaks;
    // A boot that never gets to its end is tried once more from the same
    // disks: the program's runs are the same each time, so a hang of its own
    // comes back, while one of the emulator's does not. Either way it is said.
    const std::string before = disk + ".before", beforeB = floppyB + ".before";
    std::error_code kept;
    fs::copy_file(disk, before, fs::copy_options::overwrite_existing, kept);
    if (!kept) fs::copy_file(floppyB, beforeB, fs::copy_options::overwrite_existing, kept);
    left.run = RunQemu(machine);
    if (!left.run.finished && !kept) {
        printf("a boot did not end within %d s: booted again from the same disks\n",
               (int)machine.timeoutSeconds);
        fs::copy_file(before, disk, fs::copy_options::overwrite_existing, kept);
        fs::copy_file(beforeB, floppyB, fs::copy_options::overwrite_existing, kept);
        left.run = RunQemu(machine);
    }
    fs::remove(before, ignored);
    fs::remove(beforeB, ignored);
    if (!left.run.finished)
        left.problem = "the machine did not end within " +
                       std::to_string((int)machine.timeoutSeconds) + " s\n";
    if (!readBack) return left;
    fs::remove_all(host, ignored);
    fs::create_directories(host + "/c");
    fs::create_directories(host + "/b");
    if (!CopyOut(CaseImage(disk), {"/P"}, host + "/c", &left.problem) ||
        !CopyOut(b, {"/"}, host + "/b", &left.problem))
        return left;
    ReadDir(host + "/c/P", &left.caseFiles, &left.times);
    ReadDir(host + "/b", &left.floppyFiles, nullptr);
    return left;
}

// The status lines of StatusLines, into B:\name.
static std::string StatusLinesTo(const std::string &name) {
    std::string lines = StatusLines();
    for (size_t at = 0; (at = lines.find(">>STATUS.TXT", at)) != std::string::npos;)
        lines.replace(at, 12, ">>B:\\" + name);
    return lines;
}

// What differs between the files a boot left in C:\P (less those named in
// ignore) and want; a drop file must have kept its time. "" when nothing.
static std::string FilesProblems(const Left &left, const Files &want,
                                 const std::vector<std::string> &ignore = {}, bool times = true) {
    std::string problems;
    Scenario s;
    for (const auto &file : want) {
        auto have = left.caseFiles.find(file.first);
        if (have == left.caseFiles.end())
            problems += "missing " + file.first + "\n";
        else if (have->second != file.second)
            problems += file.first + " differs: \"" + Escape(have->second.substr(0, 160)) + "\"\n";
        else if (times && IsDropFileName(file.first) &&
                 left.times.at(file.first) != LaidOutTime(s, file.first))
            problems += file.first + " lost its time\n";
    }
    for (const auto &file : left.caseFiles)
        if (want.count(file.first) == 0 &&
            std::find(ignore.begin(), ignore.end(), file.first) == ignore.end())
            problems +=
                "unexpected " + file.first + ": \"" + Escape(file.second.substr(0, 160)) + "\"\n";
    return problems;
}

// The runs of every switch that rewrites: the files before, those a whole
// run leaves and its status, and the natural next commands after a run
// that stopped halfway, with what they must leave.
struct Rewrite {
    std::string args;
    Files before, done;
    int status;
    std::vector<std::vector<std::string>> next;
    Files afterNext;
};

// The rewrites on the table's 13-line drop files, and on the same with a
// tail of some 5 KB that spans clusters and sectors.
static std::vector<Rewrite> Rewrites() {
    std::string tail;
    for (int i = 1; i <= 160; ++i)
        tail += "more of the drop file, line " + std::to_string(i) + "\r\n";
    const std::string exitinfo = FixtureBytes("exitinfo-ef.bbs");
    std::vector<Rewrite> rewrites;
    for (const std::string &t : {std::string(), tail}) {
        const std::string ra3 = FixtureBytes("ra3.def") + t, ra1 = FixtureBytes("ra1.def") + t,
                          ra3R = FixtureBytes("ra3-R.def") + t;
        rewrites.push_back({"/I",
                            {{"DORINFO1.DEF", ra3}},
                            {{"DORINFO1.DEF", ra1}, {"DORINFO1.$$$", ra3}},
                            0,
                            {{"/O"}, {"/I", "/O"}},
                            {{"DORINFO1.DEF", ra3}}});
        rewrites.push_back({"/IO",
                            {{"DORINFO1.DEF", ra3}},
                            {{"DORINFO1.DEF", ra1}},
                            0,
                            {{"/IO"}},
                            {{"DORINFO1.DEF", ra1}}});
        rewrites.push_back({"/O",
                            {{"DORINFO1.DEF", ra1}, {"DORINFO1.$$$", ra3}},
                            {{"DORINFO1.DEF", ra3}},
                            3,
                            {{"/O"}},
                            {{"DORINFO1.DEF", ra3}}});
        rewrites.push_back({"/R",
                            {{"DORINFO1.DEF", ra3}, {"EXITINFO.BBS", exitinfo}},
                            {{"DORINFO1.DEF", ra3R}, {"EXITINFO.BBS", exitinfo}},
                            3,
                            {{"/R-"}},
                            {{"DORINFO1.DEF", ra3}, {"EXITINFO.BBS", exitinfo}}});
        rewrites.push_back({"/R-",
                            {{"DORINFO1.DEF", ra3R}, {"EXITINFO.BBS", exitinfo}},
                            {{"DORINFO1.DEF", ra3}, {"EXITINFO.BBS", exitinfo}},
                            3,
                            {{"/R-"}},
                            {{"DORINFO1.DEF", ra3}, {"EXITINFO.BBS", exitinfo}}});
    }
    return rewrites;
}

static std::string Label(const Rewrite &r) {
    return r.args + " on a " + std::to_string(r.before.at("DORINFO1.DEF").size()) +
           "-byte drop file";
}

// ---- Full disks -----------------------------------------------------------------

// Every rewrite on a disk with no free cluster, one, two and on, up to
// enough: each run either fails with status 2 and leaves the directory as
// it was, or does all it does on a roomy disk. The kernel's own count of
// free space decides which step fails, each in turn.
TEST(FreeDosFullDisk, EveryStepOfEveryRewriteFailsWholeOrSucceeds) {
    struct Point {
        size_t rewrite;
        long free;
        Left left;
    };
    const std::vector<Rewrite> rewrites = Rewrites();
    std::vector<Point> points;
    for (size_t r = 0; r < rewrites.size(); ++r)
        for (long free = 0; free <= 10; ++free)
            points.push_back({r, free, Left()});
    ParallelFor(points.size(), [&](size_t i) {
        Point &p = points[i];
        const Rewrite &r = rewrites[p.rewrite];
        ScratchDir scratch("emushift-freedos", "EMUSHIFT_KEEP_FREEDOS");
        const std::string disk = scratch.path() + "/C.IMG";
        if (!MakeCaseDisk(disk, r.before, &p.left.problem) ||
            !FillTo(CaseImage(disk), p.free, &p.left.problem))
            return;
        p.left = BootBatch(disk,
                           "@ECHO OFF\nCD \\P\n" + std::string(kProgram) + " " + r.args +
                               " >NUL\n" + StatusLinesTo("STATUS.TXT"),
                           scratch.path());
    });
    std::map<size_t, long> needs; // the fewest free clusters each rewrite succeeded with
    for (const Point &p : points) {
        const Rewrite &r = rewrites[p.rewrite];
        SCOPED_TRACE(Label(r) + " with " + std::to_string(p.free) + " clusters free");
        ASSERT_EQ("", p.left.problem);
        ASSERT_EQ(kQemuEnded, p.left.run.exitCode) << p.left.run.screen << p.left.run.log;
        auto status = p.left.floppyFiles.find("STATUS.TXT");
        ASSERT_NE(p.left.floppyFiles.end(), status) << "no status";
        const int got = StatusFromLevels(status->second);
        if (got != 2 && needs.count(p.rewrite) == 0) needs[p.rewrite] = p.free;
        if (got == 2)
            EXPECT_EQ("", FilesProblems(p.left, r.before)) << "the failed run changed the disk";
        else {
            EXPECT_EQ(r.status, got);
            EXPECT_EQ("", FilesProblems(p.left, r.done));
        }
        // No room at all fails every rewrite that makes a new file; /O puts
        // the code back over the old one and needs none. Ten clusters are
        // room for all.
        if (p.free == 0) {
            EXPECT_EQ(r.args == "/O" ? r.status : 2, got);
        }
        if (p.free == 10) {
            EXPECT_EQ(r.status, got);
        }
    }
    double booting = 0;
    for (const Point &p : points)
        booting += p.left.run.seconds;
    printf("%zu boots, %.1f s each on average\n", points.size(), booting / (double)points.size());
    for (const auto &need : needs)
        printf("%s: fails whole below %ld free clusters of 2 KB\n",
               Label(rewrites[need.first]).c_str(), need.second);
}

// ---- Ctrl-Break ---------------------------------------------------------------

// Ctrl-Break pressed over and over (some 20 times a second) while each
// rewrite runs on a drop file of some 100 KB (BREAK ON: DOS looks for one
// at every call): the run goes on to its end as if nothing was pressed.
// The control, a program whose handler lets a break end it, is ended by
// the same presses.
TEST(FreeDosBreak, CtrlBreakDuringARunChangesNothing) {
    std::string tail;
    for (int i = 1; i <= 3000; ++i)
        tail += "more of the drop file, line " + std::to_string(i) + "\r\n";
    std::vector<Rewrite> rewrites = Rewrites();
    rewrites.resize(5);
    for (Rewrite &r : rewrites)
        for (Files *files : {&r.before, &r.done})
            for (auto &file : *files)
                if (file.first != "EXITINFO.BBS") file.second += tail;
    std::vector<Left> lefts(rewrites.size() + 1);
    ParallelFor(lefts.size(), [&](size_t i) {
        ScratchDir scratch("emushift-freedos", "EMUSHIFT_KEEP_FREEDOS");
        const std::string disk = scratch.path() + "/C.IMG";
        const bool control = i == rewrites.size();
        const std::string run = control ? std::string(kRunhook) + " /S"
                                        : std::string(kProgram) + " " + rewrites[i].args;
        if (!MakeCaseDisk(disk, control ? Files() : rewrites[i].before, &lefts[i].problem)) return;
        // RUNHOOK ends the machine itself once the program has ended: the
        // shell, which notes every break it sees, never runs again.
        lefts[i] = BootBatch(disk,
                             "@ECHO OFF\nBREAK ON\nCD \\P\n" + std::string(kRunhook) +
                                 " /B /C /E " + run + " >NUL\n",
                             scratch.path(), true);
    });
    for (size_t i = 0; i < lefts.size(); ++i) {
        const Left &left = lefts[i];
        const bool control = i == rewrites.size();
        SCOPED_TRACE(control ? std::string("the control") : Label(rewrites[i]));
        ASSERT_EQ("", left.problem);
        ASSERT_EQ(kQemuEnded, left.run.exitCode) << left.run.screen << left.run.log;
        auto counts = left.caseFiles.find("RUNHOOK.TXT");
        ASSERT_NE(left.caseFiles.end(), counts);
        unsigned writes = 0, calls = 0, breaks = 0, type = 9;
        int status = -1;
        sscanf(counts->second.c_str(), "writes %u calls %u breaks %u type %u errorlevel %d",
               &writes, &calls, &breaks, &type, &status);
        printf("%s: %.1f s (%.1f to %.1f), %u presses, %u breaks seen\n",
               control ? "control" : rewrites[i].args.c_str(), left.run.seconds, left.run.opened,
               left.run.closed, left.run.breaksSent, breaks);
        EXPECT_GT(breaks, 0u) << "no Ctrl-Break reached the machine while the program ran ("
                              << left.run.breaksSent << " pressed)";
        if (control) {
            EXPECT_EQ(1u, type) << "the control was not ended by a break";
            continue;
        }
        EXPECT_EQ(0u, type) << "a break ended the run";
        EXPECT_EQ(rewrites[i].status, status);
        EXPECT_EQ("", FilesProblems(left, rewrites[i].done, {"RUNHOOK.TXT"}));
    }
}

// ---- Power cuts ----------------------------------------------------------------

// Every rewrite stopped dead at each of its disk writes in turn: the machine
// ends at the BIOS call of that write (RUNHOOK /W), with every write before
// it on the disk and nothing after. The disk then boots again for each
// natural next command (a door batch goes on: /O after /I, /R- after /R, or
// the same command again), which must leave the text whole: the original
// back in place after /O, the lowered or restored text otherwise, never a
// mix, a cut file or a lost original.
// The next caller's drop file, of the same length as the table's small one,
// with code on line 10.
static std::string NextCaller(const std::string &code) {
    std::string text = FixtureBytes("ra3.def");
    text.replace(text.find("JANE"), 4, "MARY");
    text.replace(text.find("\r\n3\r\n"), 5, "\r\n" + code + "\r\n");
    return text;
}

TEST(FreeDosPowerCut, TextIsNeverLost) {
    const std::vector<Rewrite> rewrites = Rewrites();
    // How many disk writes each run makes, counted in a whole run.
    const double started = Now();
    std::vector<unsigned> writes(rewrites.size(), 0);
    std::vector<std::string> whole(rewrites.size());
    ParallelFor(rewrites.size(), [&](size_t r) {
        ScratchDir scratch("emushift-freedos", "EMUSHIFT_KEEP_FREEDOS");
        const std::string disk = scratch.path() + "/C.IMG";
        if (!MakeCaseDisk(disk, rewrites[r].before, &whole[r])) return;
        Left left = BootBatch(disk,
                              "@ECHO OFF\nCD \\P\n" + std::string(kRunhook) + " /C " + kProgram +
                                  " " + rewrites[r].args + " >NUL\n",
                              scratch.path());
        whole[r] = left.problem + FilesProblems(left, rewrites[r].done, {"RUNHOOK.TXT"});
        if (left.caseFiles.count("RUNHOOK.TXT"))
            sscanf(left.caseFiles.at("RUNHOOK.TXT").c_str(), "writes %u", &writes[r]);
    });
    struct Cut {
        size_t rewrite;
        unsigned at; // the write the machine stops at, from 1
        std::string problems;
        unsigned nextRuns = 0;
    };
    std::vector<Cut> cuts;
    for (size_t r = 0; r < rewrites.size(); ++r) {
        SCOPED_TRACE(Label(rewrites[r]));
        ASSERT_EQ("", whole[r]) << "the whole run went wrong";
        ASSERT_GT(writes[r], 0u) << "no disk write counted";
        for (unsigned at = 1; at <= writes[r]; ++at)
            cuts.push_back({r, at, "", 0});
    }
    ParallelFor(cuts.size(), [&](size_t i) {
        Cut &cut = cuts[i];
        const Rewrite &r = rewrites[cut.rewrite];
        ScratchDir scratch("emushift-freedos", "EMUSHIFT_KEEP_FREEDOS");
        const std::string before = scratch.path() + "/BEFORE.IMG", disk = scratch.path() + "/C.IMG";
        if (!MakeCaseDisk(before, r.before, &cut.problems)) return;
        fs::copy_file(before, disk);
        char at[8];
        snprintf(at, sizeof at, "%05u", cut.at);
        // A run that makes fewer writes than the count ends as every boot
        // does, with RUNHOOK.TXT saying how many it made.
        Left stopped = BootBatch(disk,
                                 "@ECHO OFF\nCD \\P\n" + std::string(kRunhook) + " /C /W" + at +
                                     " " + kProgram + " " + r.args + " >NUL\n",
                                 scratch.path(), false, false);
        if (!stopped.problem.empty() || stopped.run.exitCode != kQemuCut) {
            char ran[64];
            snprintf(ran, sizeof ran, "(exit %d after %.1f s)", stopped.run.exitCode,
                     stopped.run.seconds);
            cut.problems =
                "the machine did not stop at the write " + std::string(ran) + " " + stopped.problem;
            Files left;
            std::string ignored;
            const std::string out = scratch.path() + "/out";
            fs::create_directories(out);
            if (CopyOut(CaseImage(disk), {"/P"}, out, &ignored)) {
                ReadDir(out + "/P", &left, nullptr);
                if (left.count("RUNHOOK.TXT"))
                    cut.problems += "RUNHOOK.TXT: " + left["RUNHOOK.TXT"];
            }
            if (!stopped.run.finished)
                cut.problems += "\nthe screen then:\n" + stopped.run.screen +
                                "COM1: " + stopped.run.serial + "\nQEMU: " + stopped.run.log;
            return;
        }
        for (const std::vector<std::string> &next : r.next) {
            const std::string again = scratch.path() + "/NEXT.IMG";
            fs::copy_file(disk, again, fs::copy_options::overwrite_existing);
            std::string batch = "@ECHO OFF\nCD \\P\n", names;
            for (size_t k = 0; k < next.size(); ++k) {
                batch += std::string(kProgram) + " " + next[k] + " >NUL\n" +
                         StatusLinesTo("S" + std::to_string(k + 1) + ".TXT");
                names += (k ? ", " : "") + next[k];
            }
            Left left = BootBatch(again, batch, scratch.path());
            ++cut.nextRuns;
            std::string problems = left.problem + FilesProblems(left, r.afterNext);
            for (size_t k = 0; k < next.size(); ++k) {
                auto status = left.floppyFiles.find("S" + std::to_string(k + 1) + ".TXT");
                int got = status == left.floppyFiles.end() ? -1 : StatusFromLevels(status->second);
                if (got != 0 && got != 3)
                    problems += next[k] + " ended with status " + std::to_string(got) + "\n";
            }
            if (!problems.empty()) cut.problems += "then " + names + ":\n" + problems;
        }
        // The next caller: the BBS writes that caller's drop file over what
        // the cut left, through DOS, and the caller's /I sees it alone.
        const std::string again = scratch.path() + "/NEXT.IMG";
        fs::copy_file(disk, again, fs::copy_options::overwrite_existing);
        Left left = BootBatch(again,
                              "@ECHO OFF\nCD \\P\nCOPY B:\\NEXT.DEF DORINFO1.DEF >NUL\n" +
                                  std::string(kProgram) + " /I >NUL\n" + StatusLinesTo("S1.TXT"),
                              scratch.path(), false, true, {{"NEXT.DEF", NextCaller("3")}});
        ++cut.nextRuns;
        Files want = {{"DORINFO1.DEF", NextCaller("1")}, {"DORINFO1.$$$", NextCaller("3")}};
        if (r.before.count("EXITINFO.BBS")) want["EXITINFO.BBS"] = r.before.at("EXITINFO.BBS");
        std::string problems = left.problem + FilesProblems(left, want, {}, false);
        auto status = left.floppyFiles.find("S1.TXT");
        if (status == left.floppyFiles.end() || StatusFromLevels(status->second) != 0)
            problems += "the next caller's /I did not end with status 0\n";
        if (!problems.empty()) cut.problems += "then the next caller's /I:\n" + problems;
    });
    size_t nextRuns = 0, failed = 0;
    for (const Cut &cut : cuts) {
        nextRuns += cut.nextRuns;
        if (cut.problems.empty()) continue;
        if (++failed <= 20)
            ADD_FAILURE() << Label(rewrites[cut.rewrite]) << " stopped at disk write " << cut.at
                          << " of " << writes[cut.rewrite] << ":\n"
                          << cut.problems;
    }
    for (size_t r = 0; r < rewrites.size(); ++r)
        printf("%s: %u disk writes\n", Label(rewrites[r]).c_str(), writes[r]);
    printf("power cuts: %zu points in %zu runs, %zu next runs after them (%.0f s); %zu lost "
           "text\n",
           cuts.size(), rewrites.size(), nextRuns, Now() - started, failed);
    EXPECT_EQ(0u, failed);
}

// Without QEMU, mtools or the FreeDOS parts the lane cannot run here, and
// says so as a skip.
int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const Lane &lane = TheLane();
    if (!lane.why.empty()) {
        printf("FreeDOS lane skipped: %s\n", lane.why.c_str());
        return EMUSHIFT_SKIP_STATUS;
    }
    return RUN_ALL_TESTS();
}
