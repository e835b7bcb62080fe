// Every row of the scenario table, run on the test platform: exit status,
// standard output's bytes, the files left and the screen against its golden.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "scenario.h"
#include "robust/case_name.h"

class ScenarioTest : public testing::TestWithParam<Scenario> {};

TEST_P(ScenarioTest, Run) {
    const Scenario &s = GetParam();
    TempDir dir;
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    LayOutFiles(s, work);
    ApplyPermissions(s, work);
    RunResult result = RunProgramIn(s.args, HostFor(s), work, dir.path());
    SCOPED_TRACE("cases.txt line " + std::to_string(s.lineNumber));
    EXPECT_EQ(s.status, result.status);
    EXPECT_EQ(Escape(s.stdoutBytes), Escape(result.stdoutBytes));
    std::string files = CompareFiles(s, work);
    EXPECT_TRUE(files.empty()) << files;
    std::string screen = CompareGolden(GoldenScreenPath(s), FormatScreen(result.screen));
    EXPECT_TRUE(screen.empty()) << screen;
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioTest, testing::ValuesIn(LoadScenarios()),
                         CaseName<Scenario>);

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
