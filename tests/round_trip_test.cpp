// Switches that undo each other: /I then /O, and /R then /R-, give the drop
// file back byte for byte, whatever line 10 holds after its code, however
// long line 5's parts are within the limit, and whether the last line has
// its line end or not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_runner.h"
#include "run_checks.h"
#include "scenario.h"

namespace {

struct RoundTrip {
    const char *name;
    std::string first, second; // the two runs' switches
    std::string drop;
};

void PrintTo(const RoundTrip &c, std::ostream *out) {
    *out << c.name;
}

// ra3.def with line n (from 1) replaced by line.
std::string WithLine(int n, const std::string &line) {
    std::string text = FixtureBytes("ra3.def"), out;
    size_t at = 0;
    for (int i = 1; at < text.size(); ++i) {
        size_t end = text.find("\r\n", at) + 2;
        out += i == n ? line + "\r\n" : text.substr(at, end - at);
        at = end;
    }
    return out;
}

std::vector<RoundTrip> RoundTrips() {
    std::string bareLf;
    for (char c : FixtureBytes("ra2.def"))
        if (c != '\r') bareLf += c;
    return {
        {"downgrade-3", "/I", "/O", FixtureBytes("ra3.def")},
        {"downgrade-2-bare-lf", "/I", "/O", bareLf},
        {"code-blank", "/I", "/O", WithLine(10, "3 ")},
        {"code-digit", "/I", "/O", WithLine(10, "30")},
        {"code-zero-byte", "/I", "/O", WithLine(10, std::string("3\0", 2))},
        {"code-text", "/I", "/O", WithLine(10, "2xyz")},
        // The longest line 10 that comes back whole: one piece with its LF.
        {"code-long-line", "/I", "/O", WithLine(10, "3" + std::string(97, 'X'))},
        {"code-last-without-line-end", "/I", "/O", FixtureBytes("ten-3-nolf.def")},
        {"marker", "/R", "/R-", FixtureBytes("ra3.def")},
        {"marker-tail-at-limit", "/R", "/R-", WithLine(5, "D,1234567890123456789")},
        {"marker-both-at-limit", "/R", "/R-",
         WithLine(5, "123456789012345678D,1234567890123456789")},
        {"marker-nothing-behind", "/R", "/R-", WithLine(5, "D,")},
    };
}

class RoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, GivesTheDropFileBack) {
    const RoundTrip &c = GetParam();
    TempDir dir;
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    WriteFileBytes(work + "/DORINFO1.DEF", c.drop);
    WriteFileBytes(work + "/EXITINFO.BBS", FixtureBytes("exitinfo-ef.bbs"));
    TestHostSettings host;
    host.order = kListSorted;
    RunResult first = RunProgramIn({c.first}, host, work, dir.path());
    ASSERT_EQ(c.first == "/I" ? 0 : 3, first.status) << LastReportLine(first.screen).text;
    ASSERT_NE(c.drop, ReadFileBytes(work + "/DORINFO1.DEF")) << "nothing changed";
    RunResult second = RunProgramIn({c.second}, host, work, dir.path());
    EXPECT_EQ(3, second.status) << LastReportLine(second.screen).text;
    EXPECT_EQ(Escape(c.drop), Escape(ReadFileBytes(work + "/DORINFO1.DEF")));
    struct stat st;
    EXPECT_NE(0, stat((work + "/DORINFO1.$$$").c_str(), &st)) << "the save file is left";
}

INSTANTIATE_TEST_SUITE_P(Switches, RoundTripTest, testing::ValuesIn(RoundTrips()),
                         CaseName<RoundTrip>);

// A line 10 longer than a piece: /I replaces the whole line, so the lowered
// drop file keeps line 11 in its place, and /O gives back the first piece
// the save file held, ended, with every other line as it was.
TEST(RoundTrip, LongerLineTenComesBackAsItsFirstPiece) {
    TempDir dir;
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    std::string line = "3" + std::string(120, 'X');
    WriteFileBytes(work + "/DORINFO1.DEF", WithLine(10, line));
    TestHostSettings host;
    host.order = kListSorted;
    ASSERT_EQ(0, RunProgramIn({"/I"}, host, work, dir.path()).status);
    EXPECT_EQ(Escape(WithLine(10, "1")), Escape(ReadFileBytes(work + "/DORINFO1.DEF")));
    ASSERT_EQ(3, RunProgramIn({"/O"}, host, work, dir.path()).status);
    EXPECT_EQ(Escape(WithLine(10, line.substr(0, 99))),
              Escape(ReadFileBytes(work + "/DORINFO1.DEF")));
}

} // namespace
