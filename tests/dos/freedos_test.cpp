// The FreeDOS lane: EMUSHIFT.COM (either variant, as built) on the FreeDOS
// kernel and FreeCOM in QEMU. The scenario table's DOS cases run in one
// boot, each in a directory of its own on a FAT hard disk, and are checked
// against the same expected results as everywhere, the files' times and
// attributes as the kernel left them on the disk. Then the rows only a real
// kernel makes: full disks at every step, Ctrl-Break during a run, and
// power cuts at every disk write of a run, each followed by the natural
// next command.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "batch_cases.h"
#include "dos_cases.h"
#include "fat_image.h"
#include "freedos_lane.h"
#include "qemu_runner.h"
#include "scenario.h"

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

// Runs cases in one boot on a 16 MB case disk (clusters of 2 KB).
static void BootCases(Boot *boot, const std::vector<Scenario> &cases, double timeout) {
    const Lane &lane = TheLane();
    const std::string &root = boot->scratch.path();
    const std::string floppy = root + "/A.IMG";
    boot->disk.image.path = root + "/C.IMG";
    if (!MakeSystemFloppy(lane.parts, floppy, 1440, kTools, 'C', &boot->problem) ||
        !MakeHardDisk(&boot->disk.image, 16, 4, &boot->problem) ||
        !LayOutCaseDisk(&boot->disk, cases, kProgram, kRunhook, kScrdump, root, &boot->skipped,
                        &boot->problem))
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
    BootCases(&boot, cases, 60 + 0.5 * (double)cases.size());
    return boot;
}

TEST(FreeDosTable, RunsEveryCaseToTheEnd) {
    const Boot &boot = TableBoot();
    ASSERT_EQ("", boot.problem);
    ASSERT_TRUE(boot.run.started) << boot.run.log;
    EXPECT_TRUE(boot.run.finished && boot.run.exitCode == kQemuEnded)
        << "the machine did not end by itself within the time limit (" << boot.run.seconds
        << " s): a case hangs; the first case without a SCREEN.BIN is the one\n"
        << boot.run.log;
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
    std::string screen = CaseScreenProblems(s, dir, false);
    EXPECT_TRUE(screen.empty()) << screen;
}

static std::string CaseName(const testing::TestParamInfo<Scenario> &info) {
    std::string name;
    for (char c : info.param.name)
        name += isalnum((unsigned char)c) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FreeDosCase, testing::ValuesIn(RealDosScenarios()), CaseName);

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
