// Every row of the scenario table, run on the test platform: exit status,
// standard output's bytes, the files left and the screen against its golden.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "scenario.h"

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

static std::string CaseName(const testing::TestParamInfo<Scenario> &info) {
    std::string name;
    for (char c : info.param.name) name += isalnum((unsigned char)c) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioTest, testing::ValuesIn(LoadScenarios()), CaseName);
