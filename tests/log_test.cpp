// Where nobody sees the screen, the report lines go to the host's log as
// plain lines: the lines of each kind of message, the usage screen and the
// display, on the test platform; and every row of the scenario table run so
// leaves the screen, standard output, the files and the status as they are,
// with a log of plain lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "program_runner.h"
#include "robust/case_name.h"
#include "scenario.h"

namespace {

struct LogCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files; // name, fixture
    unsigned short dosVersion;                              // INT 21h 30h's AX
    bool unseen;                                            // nobody sees the screen
    int status;
    std::string log;
};

const std::string kUsage = UsageLog("\n");

const LogCase kCases[] = {
    {"a failure",
     {"/O"},
     {{"DORINFO1.$$$", "ra3.def"}},
     0x0005,
     true,
     2,
     "darn, couldn't find the DORINFO1.DEF file!\n"},
    // The tail goes to standard output, the closing blank nowhere, the
    // arrow glyph as ">".
    {"a change",
     {"/I"},
     {{"DORINFO1.DEF", "ra3.def"}},
     0x0005,
     true,
     0,
     "changing DORINFO1.DEF from ANSI/AVATAR -> ANSI\n"},
    {"two operations, a line each",
     {"/O", "/I"},
     {{"DORINFO1.DEF", "ra1.def"}, {"DORINFO1.$$$", "ra3.def"}},
     0x0005,
     true,
     0,
     "changing DORINFO1.DEF from ANSI -> ANSI/AVATAR\n"
     "changing DORINFO1.DEF from ANSI/AVATAR -> ANSI\n"},
    {"the usage screen", {}, {}, 0x0005, true, 5, kUsage},
    {"a bad argument", {"-I"}, {}, 0x0005, true, 5, "invalid parameter!\n"},
    // The message ends its screen line, the closing blank starts the next.
    {"the version error",
     {"/I"},
     {{"DORINFO1.DEF", "ra3.def"}},
     0x0003,
     true,
     1,
     "DOS version 3.10 or higher is required.\n"},
    {"a warning, then the rewrite",
     {"/R"},
     {{"DORINFO1.DEF", "four.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}},
     0x0005,
     true,
     3,
     "warning - can't make out line 5 of DORINFO1.DEF - left as it is!\n"},
    {"the display",
     {"/D"},
     {{"DORINFO1.DEF", "ra3.def"}},
     0x0005,
     true,
     4,
     "RemoteAccess 1.xx/2.xx DORINFO1.DEF AVATAR Door Compatibility Convertor\n"
     "current contents of DORINFO1.DEF file:\n"
     "  Compatibility: RemoteAccess 1.00\n"
     "    System name: THE CELLAR BBS\n"
     "   SysOp's name: JOHN SYSOP\n"
     "       COM port: COM1\n"
     "  Line settings: 19200 BAUD,N,8,1\n"
     "   Network type: NONE\n"
     "      User name: JANE DOE\n"
     "  User location: SPRINGFIELD\n"
     "      Emulation: ANSI/AVATAR\n"
     " Security level: 100\n"
     " Time remaining: 60\n"
     "  FOSSIL detect: F\n"},
    {"a screen somebody sees", {"/X"}, {}, 0x0005, false, 5, ""},
};

void PrintTo(const LogCase &c, std::ostream *out) {
    *out << c.name;
}

class LogLines : public testing::TestWithParam<LogCase> {};

TEST_P(LogLines, AreThePlainTextOfTheScreensLines) {
    const LogCase &c = GetParam();
    TempDir dir;
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    for (const auto &file : c.files)
        WriteFileBytes(work + "/" + file.first, FixtureBytes(file.second));
    TestHostSettings host;
    host.int21Version = c.dosVersion;
    host.screenUnseen = c.unseen;
    RunResult result = RunProgramIn(c.args, host, work, dir.path());
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.log, result.log);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogLines, testing::ValuesIn(kCases), CaseName<LogCase>);

// What the log may hold: lines of text, none empty, none ending in a blank,
// with no carriage return, bell, bullet or arrow glyph of the screen's.
std::string LogProblems(const std::string &log) {
    std::string problems;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) return problems + "the log's last line has no line end\n";
        std::string line = log.substr(start, end - start);
        if (line.empty() || line.back() == ' ')
            problems += "an empty line or one ending in a blank: \"" + Escape(line) + "\"\n";
        for (char c : line)
            if (c == '\r' || c == '\a' || c == '\x10' || c == '\xFE') {
                problems += "a screen's byte in \"" + Escape(line) + "\"\n";
                break;
            }
        start = end + 1;
    }
    return problems;
}

class UnseenScenario : public testing::TestWithParam<Scenario> {};

// The log is an addition: with nobody to see it the screen is the same,
// and so is everything a batch sees.
TEST_P(UnseenScenario, KeepsTheRunAsItIsAndLogsPlainLines) {
    const Scenario &s = GetParam();
    TempDir dir;
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    LayOutFiles(s, work);
    ApplyPermissions(s, work);
    TestHostSettings host = HostFor(s);
    host.screenUnseen = true;
    RunResult result = RunProgramIn(s.args, host, work, dir.path());
    SCOPED_TRACE("cases.txt line " + std::to_string(s.lineNumber));
    EXPECT_EQ(s.status, result.status);
    EXPECT_EQ(Escape(s.stdoutBytes), Escape(result.stdoutBytes));
    std::string files = CompareFiles(s, work);
    EXPECT_TRUE(files.empty()) << files;
    std::string screen = CompareGolden(GoldenScreenPath(s), FormatScreen(result.screen));
    EXPECT_TRUE(screen.empty()) << screen;
    EXPECT_EQ("", LogProblems(result.log)) << Escape(result.log);
}

INSTANTIATE_TEST_SUITE_P(Table, UnseenScenario, testing::ValuesIn(LoadScenarios()),
                         CaseName<Scenario>);

} // namespace
