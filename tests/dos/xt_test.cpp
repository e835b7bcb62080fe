// The 8088 lane: the 8086 EMUSHIFT.COM on MAME's IBM PC, an 8088 at 4.77
// MHz with the Super PC/Turbo XT BIOS, booting the FreeDOS kernel and
// FreeCOM from a 360 KB floppy in A:. The scenario table's DOS cases run
// from 360 KB floppies in B:, as many to a floppy as fit, the floppies'
// boots side by side, and each case is checked against the same expected
// results as everywhere. The 80386 program must fail on the same machine:
// the control that shows the lane tells an 8088 from a 386.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "batch_cases.h"
#include "dos_cases.h"
#include "fat_image.h"
#include "freedos_lane.h"
#include "mame_runner.h"
#include "scenario.h"
#include "robust/case_name.h"

namespace fs = std::filesystem;

struct Lane {
    FreeDosParts parts;
    std::string why; // why the lane cannot run here; "" when it can
};

static const Lane &TheLane() {
    static Lane lane;
    static bool done = false;
    if (done) return lane;
    done = true;
    if (MameProgram(&lane.why).empty() || XtBiosRomPath(&lane.why).empty()) return lane;
    if (!HaveMtools())
        lane.why = "mtools is not installed";
    else
        FindFreeDos(&lane.parts, &lane.why);
    return lane;
}

static const char kProgram[] = "A:\\EMUSHIFT.COM", kRunhook[] = "A:\\RUNHOOK.COM",
                  kScrdump[] = "A:\\SCRDUMP.COM";

// One boot: the system floppy with the program com, the cases on B:.
struct Boot {
    ScratchDir scratch{"emushift-xt", "EMUSHIFT_KEEP_XT"};
    CaseDisk disk;
    MameResult run;
    std::string back;
    std::vector<std::string> skipped;
    std::string problem;
};

static void BootCases(Boot *boot, const std::string &com, const std::vector<Scenario> &cases,
                      double emulatedSeconds) {
    const std::string &root = boot->scratch.path();
    const std::string floppy = root + "/A.IMG";
    boot->disk.image.path = root + "/B.IMG";
    const std::vector<FloppyFile> tools = {{"EMUSHIFT.COM", com},
                                           {"SCRDUMP.COM", EMUSHIFT_SCRDUMP_8086_PATH},
                                           {"RUNHOOK.COM", EMUSHIFT_RUNHOOK_PATH}};
    if (!MakeSystemFloppy(TheLane().parts, floppy, 360, tools, 'B', 'B', &boot->problem) ||
        !MakeFloppy(boot->disk.image, 360, "", &boot->problem) ||
        !LayOutCaseDisk(&boot->disk, cases, kProgram, kRunhook, kScrdump, root, &boot->skipped,
                        &boot->problem))
        return;
    MameMachine machine;
    machine.floppyA = floppy;
    machine.floppyB = boot->disk.image.path;
    machine.emulatedSeconds = emulatedSeconds;
    machine.timeoutSeconds = 60 + emulatedSeconds;
    boot->run = RunMame(machine);
    boot->back = root + "/back";
    fs::create_directory(boot->back);
    ReadCaseDisk(boot->disk, boot->back, &boot->problem);
}

// Cases to a 360 KB floppy: each takes a directory, its files, the status
// lines and the screen dump, some 10 KB.
enum { kCasesPerFloppy = 30 };

// All boots of the table, run side by side when a test first needs them.
static std::vector<Boot> &TableBoots() {
    static std::vector<Boot> boots;
    static bool done = false;
    if (done) return boots;
    done = true;
    const std::vector<Scenario> cases = RealDosScenarios();
    const size_t count = (cases.size() + kCasesPerFloppy - 1) / kCasesPerFloppy;
    boots = std::vector<Boot>(count);
    ParallelFor(count, [&](size_t i) {
        std::vector<Scenario> part(
            cases.begin() + (ptrdiff_t)(i * kCasesPerFloppy),
            cases.begin() + (ptrdiff_t)std::min(cases.size(), (i + 1) * kCasesPerFloppy));
        // An 8088 takes some 25 s of its time a case from a floppy.
        BootCases(&boots[i], EMUSHIFT_COM_8086_PATH, part, 120 + 60.0 * (double)part.size());
    });
    return boots;
}

TEST(XtTable, RunsEveryCaseToTheEnd) {
    // MAME 0.251 can crash on its way out once the floppies are written
    // back, so the batch's own last file tells that it got to its end.
    for (const Boot &boot : TableBoots()) {
        ASSERT_EQ("", boot.problem);
        ASSERT_TRUE(boot.run.started) << boot.run.log;
        EXPECT_TRUE(CaseDiskFinished(boot.disk))
            << "the machine of the cases from " << boot.disk.cases.front().name
            << " did not get to the batch's end (" << boot.run.seconds
            << " s): a case hangs; the first case without a SCREEN.BIN is the one\n"
            << boot.run.log;
    }
}

class XtCase : public testing::TestWithParam<Scenario> {};

TEST_P(XtCase, Run) {
    const Scenario &s = GetParam();
    SCOPED_TRACE("case " + s.name + ", cases.txt line " + std::to_string(s.lineNumber));
    std::string dir;
    for (const Boot &boot : TableBoots()) {
        ASSERT_EQ("", boot.problem);
        for (size_t at = 0; at < boot.disk.cases.size(); ++at)
            if (boot.disk.cases[at].name == s.name) dir = boot.back + "/" + boot.disk.dirs[at];
    }
    ASSERT_NE("", dir) << "not laid out";
    ASSERT_TRUE(fs::exists(dir + "/SCREEN.BIN")) << "the batch never finished this case";
    EXPECT_EQ("", CaseResultProblems(s, dir, true));
    std::string screen = CaseScreenProblems(s, dir, false);
    EXPECT_TRUE(screen.empty()) << screen;
}

INSTANTIATE_TEST_SUITE_P(Table, XtCase, testing::ValuesIn(RealDosScenarios()), CaseName<Scenario>);

// The 80386 program on the same machine: it runs 386 instructions that an
// 8088 does not have (it executes them as something else), so the cases
// that the 8086 program passes cannot all come out right. A lane that let
// them pass could not tell the two apart.
TEST(XtControl, The386ProgramFails) {
    std::vector<Scenario> cases;
    for (const char *name : {"downgrade-3", "restore-3", "display-13-lines"})
        cases.push_back(FindScenario(name));
    Boot boot;
    BootCases(&boot, EMUSHIFT_COM_386_PATH, cases, 240);
    ASSERT_EQ("", boot.problem);
    ASSERT_TRUE(boot.run.started) << boot.run.log;
    // What the 8088 makes of 386 code is anyone's guess: a run may end with
    // wrong results, or stop the machine so that the batch goes no further.
    for (size_t at = 0; at < boot.disk.cases.size(); ++at) {
        const Scenario &s = boot.disk.cases[at];
        const std::string dir = boot.back + "/" + boot.disk.dirs[at];
        if (!fs::exists(dir + "/STATUS.TXT")) continue;
        std::string problems = CaseResultProblems(s, dir, true);
        if (fs::exists(dir + "/SCREEN.BIN")) problems += CaseScreenProblems(s, dir, false);
        EXPECT_NE("", problems) << "the 80386 program passed " << s.name << " on an 8088";
    }
}

// Without MAME, the XT BIOS, mtools or the FreeDOS parts the lane cannot run
// here, and says so as a skip.
int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const Lane &lane = TheLane();
    if (!lane.why.empty()) {
        printf("8088 lane skipped: %s\n", lane.why.c_str());
        return EMUSHIFT_SKIP_STATUS;
    }
    return RUN_ALL_TESTS();
}
