// Every row of the scenario table, run on the test platform: exit status,
// standard output's bytes, the files left and the screen against its golden;
// and the whole table again with reads that come short.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "scenario.h"
#include "robust/case_name.h"

class ScenarioTest : public testing::TestWithParam<Scenario> {};

// Runs the row on host in a directory of its own; what differs from the row's
// expectations (status, standard output, files left, the golden screen), ""
// when nothing does. A golden screen is written anew only with update.
static std::string RowProblems(const Scenario &s, const TestHostSettings &host, bool update) {
    TempDir dir;
    std::string work = dir.path() + "/work";
    if (mkdir(work.c_str(), 0755) != 0) return "cannot make " + work + "\n";
    LayOutFiles(s, work);
    ApplyPermissions(s, work);
    RunResult result = RunProgramIn(s.args, host, work, dir.path());
    std::string problems;
    if (result.status != s.status)
        problems +=
            "status " + std::to_string(result.status) + ", want " + std::to_string(s.status) + "\n";
    if (result.stdoutBytes != s.stdoutBytes)
        problems += "standard output \"" + Escape(result.stdoutBytes) + "\", want \"" +
                    Escape(s.stdoutBytes) + "\"\n";
    problems += CompareFiles(s, work);
    std::string screen = FormatScreen(result.screen);
    if (update)
        problems += CompareGolden(GoldenScreenPath(s), screen);
    else if (ReadFileBytes(GoldenScreenPath(s)) != screen)
        problems += "screen differs from " + GoldenScreenPath(s) + ":\n" + screen;
    return problems;
}

TEST_P(ScenarioTest, Run) {
    const Scenario &s = GetParam();
    SCOPED_TRACE("cases.txt line " + std::to_string(s.lineNumber));
    std::string problems = RowProblems(s, HostFor(s), true);
    EXPECT_TRUE(problems.empty()) << problems;
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioTest, testing::ValuesIn(LoadScenarios()),
                         CaseName<Scenario>);

// Reads that come short before the end, as a FUSE file system with direct
// I/O, a network file system or a signal gives them: every row of the table
// must end exactly as with whole reads. Where the host tells no length at
// the open (DOS), a file ends only at a read that returns nothing.
struct ShortReads {
    const char *name;
    int cap;       // bytes a read returns at most
    unsigned seed; // each read a count from 1 to cap by this seed (and the
                   // row's line); 0: cap every time
    bool noLength; // the host tells no length at the open
};

const ShortReads kShortReads[] = {
    {"OneByte", 1, 0, false},
    {"SevenBytesNoLength", 7, 0, true},
    {"RandomUpTo64", 64, 27, false},
    {"RandomUpTo600NoLength", 600, 1, true},
};

void PrintTo(const ShortReads &reads, std::ostream *out) {
    *out << reads.name;
}

class ShortReadTest : public testing::TestWithParam<ShortReads> {};

TEST_P(ShortReadTest, EveryRowEndsAsWithWholeReads) {
    const ShortReads &reads = GetParam();
    std::vector<Scenario> rows = LoadScenarios();
    int failed = 0;
    for (const Scenario &s : rows) {
        TestHostSettings host = HostFor(s);
        host.readCap = reads.cap;
        host.readSeed = reads.seed == 0 ? 0 : reads.seed * 1000u + (unsigned)s.lineNumber;
        host.lengthUnknown = reads.noLength;
        std::string problems = RowProblems(s, host, false);
        if (problems.empty()) continue;
        // The first few in full, the rest by name.
        if (++failed <= 3)
            ADD_FAILURE() << s.name << " (cases.txt line " << s.lineNumber << "):\n" << problems;
        else
            ADD_FAILURE() << s.name << " (cases.txt line " << s.lineNumber << ")";
    }
    EXPECT_EQ(0, failed) << "of " << rows.size() << " rows";
}

INSTANTIATE_TEST_SUITE_P(ShortReads, ShortReadTest, testing::ValuesIn(kShortReads),
                         CaseName<ShortReads>);

// The BIOS path (a graphics mode forces it) must give the very screen the
// direct path gives, for a run that wraps, scrolls and uses every colour.
TEST(VideoPaths, BiosAndDirectGiveTheSameScreen) {
    Scenario s;
    s.before = {{"DORINFO1.DEF", "long-fields.def"}, {"DORINFO1.$$$", "ra3.def"}};
    std::string screens[2];
    for (int bios = 0; bios < 2; ++bios) {
        TempDir dir;
        std::string work = dir.path() + "/work";
        ASSERT_EQ(0, mkdir(work.c_str(), 0755));
        LayOutFiles(s, work);
        TestHostSettings host;
        host.graphicsMode = bios == 1;
        host.stdoutIsConsole = true;
        RunResult result = RunProgramIn({"/O", "/D"}, host, work, dir.path());
        EXPECT_EQ(3, result.status);
        screens[bios] = FormatScreen(result.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}

// Bells inside console text ring on the screen; a bell in a tail goes to
// standard output instead when it is redirected.
TEST(Bells, ConsoleBellsRingEvenWhenStandardOutputIsRedirected) {
    TempDir dir;
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    RunResult error = RunProgramIn({"/X"}, TestHostSettings(), work, dir.path());
    EXPECT_EQ(1u, error.bells);
    RunResult usage = RunProgramIn({}, TestHostSettings(), work, dir.path());
    EXPECT_EQ(0u, usage.bells);
    EXPECT_EQ("\a", usage.stdoutBytes);
    TestHostSettings console;
    console.stdoutIsConsole = true;
    RunResult rung = RunProgramIn({}, console, work, dir.path());
    EXPECT_EQ(1u, rung.bells);
}
