// The scenario table in DOSBox: EMUSHIFT.COM (either variant, as built)
// runs every case DOSBox can produce, all in one session, and each case is
// checked as on the test platform: exit status, standard output, the files
// left and the screen against the same golden file. Each runs under
// TIMEHOOK.COM, whose log of the program's file calls shows the times the
// program gives the files it rewrites, which DOSBox does not keep.
#include <gtest/gtest.h>

#include <strings.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "batch_cases.h"
#include "dosbox_runner.h"
#include "emuconf.h"
#include "kept_times.h"
#include "scenario.h"

namespace fs = std::filesystem;

// "VER SET M m" for the case's dos=M.mm setting; DOS 5.00 without one.
static std::string VersionCommand(const Scenario &s) {
    unsigned major = 5, minor = 0;
    sscanf(s.Setting("dos", "5.00").c_str(), "%u.%u", &major, &minor);
    return "VER SET " + std::to_string(major) + " " + std::to_string(minor);
}

// The files a case's run leaves besides those of kBatchFiles.
static const std::vector<std::string> kHookFiles = {EMU_CALL_LOG_NAME};

// The batch lines of one case, run in C:\dir. Fills problem and returns ""
// when the arguments cannot pass through a batch line.
static std::string CaseBatch(const Scenario &s, const std::string &dir, std::string *problem) {
    std::string command = CaseCommand(s, "C:\\TIMEHOOK.COM C:\\EMUSHIFT.COM", problem);
    if (command.empty()) return "";
    std::string batch = "CD \\" + dir + "\n" + VersionCommand(s) + "\n";
    // Every case starts on a blank screen in attribute 07 with the cursor
    // at the top, as on the test platform.
    batch += "CLS\n" + command + "\n";
    // Nothing between the program and the dump may write to the screen.
    return batch + StatusLines() + "C:\\SCRDUMP.COM\n";
}

// The golden screens show the 80386 variant's banner. The program under test
// shows its own (EMU_VERSION_TEXT as this test is built); the screen is
// compared with that text put back to the 80386 one, the rest of its row
// moving with it as it would have been written.
static void AsGoldenVariant(ScreenCapture *screen) {
    const std::string have = "EMUSHIFT" EMU_VERSION_TEXT, want = "EMUSHIFT" EMU_VERSION_TEXT_386;
    if (have == want) return;
    const size_t cols = (size_t)screen->cols;
    for (int r = 0; r < screen->rows; ++r) {
        const size_t start = (size_t)r * cols;
        std::vector<unsigned char> chars(screen->chars.begin() + (ptrdiff_t)start,
                                         screen->chars.begin() + (ptrdiff_t)(start + cols));
        std::vector<unsigned char> attrs(screen->attrs.begin() + (ptrdiff_t)start,
                                         screen->attrs.begin() + (ptrdiff_t)(start + cols));
        auto found = std::search(chars.begin(), chars.end(), have.begin(), have.end());
        if (found == chars.end()) continue;
        const size_t at = (size_t)(found - chars.begin());
        const unsigned char attr = attrs[at];
        chars.erase(found, found + (ptrdiff_t)have.size());
        chars.insert(chars.begin() + (ptrdiff_t)at, want.begin(), want.end());
        attrs.erase(attrs.begin() + (ptrdiff_t)at, attrs.begin() + (ptrdiff_t)(at + have.size()));
        attrs.insert(attrs.begin() + (ptrdiff_t)at, want.size(), attr);
        // A shorter text leaves blank cells at the row's end.
        chars.resize(cols, ' ');
        attrs.resize(cols, 0x07);
        std::copy(chars.begin(), chars.end(), screen->chars.begin() + (ptrdiff_t)start);
        std::copy(attrs.begin(), attrs.end(), screen->attrs.begin() + (ptrdiff_t)start);
        if (screen->cursorRow == r && (size_t)screen->cursorCol >= at + have.size())
            screen->cursorCol -= (int)have.size() - (int)want.size();
    }
}

static std::vector<Scenario> DosScenarios() {
    std::vector<Scenario> cases;
    for (const Scenario &s : LoadScenarios())
        if (s.RunsOnDos()) cases.push_back(s);
    return cases;
}

// One DOSBox session for the whole table, run when a test first needs it.
struct Session {
    ScratchDir root{"emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX"}; // mounted as C:
    DosboxResult run;
    BatchCases cases;        // by case name, in their host directories
    bool reachedEnd = false; // the batch wrote its last file
};

static const Session &TheSession() {
    static Session session;
    static bool done = false;
    if (done) return session;
    done = true;
    const std::string &root = session.root.path();
    if (root.empty()) return session;
    fs::copy_file(EMUSHIFT_COM_PATH, root + "/EMUSHIFT.COM");
    fs::copy_file(EMUSHIFT_SCRDUMP_PATH, root + "/SCRDUMP.COM");
    fs::copy_file(EMUSHIFT_TIMEHOOK_PATH, root + "/TIMEHOOK.COM");
    std::string batch = "@ECHO OFF\n";
    std::vector<Scenario> cases = DosScenarios();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Scenario &s = cases[i];
        char dir[16];
        snprintf(dir, sizeof dir, "C%04u", (unsigned)(i + 1));
        std::string host = root + "/" + dir;
        fs::create_directory(host);
        LayOutFiles(s, host);
        session.cases.dirOf[s.name] = host;
        std::string why;
        std::string lines = CaseBatch(s, dir, &why);
        if (!why.empty()) session.cases.problem[s.name] = why;
        batch += lines;
    }
    batch += "CD \\\nVER SET 5 0\nECHO end >END.TXT\n";
    // About 20 ms a case after a start of under a second; the margin is for
    // a loaded machine, and only a hang uses it up.
    double timeout = 30 + 0.5 * (double)cases.size();
    session.run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, root, batch, timeout);
    session.reachedEnd = fs::exists(root + "/END.TXT");
    return session;
}

TEST(DosboxSession, RunsEveryCaseToTheEnd) {
    const Session &session = TheSession();
    ASSERT_FALSE(session.root.path().empty()) << "no scratch directory";
    ASSERT_TRUE(session.run.started) << session.run.log;
    EXPECT_TRUE(session.run.finished)
        << "DOSBox did not finish within the time limit (" << session.run.seconds
        << " s): a case hangs; the first case without a SCREEN.BIN is the one\n"
        << session.run.log;
    EXPECT_TRUE(session.reachedEnd) << "the batch stopped early\n" << session.run.log;
}

class DosboxCase : public testing::TestWithParam<Scenario> {};

TEST_P(DosboxCase, Run) {
    const Scenario &s = GetParam();
    const Session &session = TheSession();
    SCOPED_TRACE("case " + s.name + ", cases.txt line " + std::to_string(s.lineNumber));
    std::string why, dir = FinishedCaseDir(session.cases, s.name, &why);
    ASSERT_EQ("", why);
    // DOSBox 0.74 answers INT 21h 5701h with success and keeps no time it
    // is given, so a rewritten file bears the time of its last write there:
    // the times are checked in the program's calls instead.
    EXPECT_EQ("", CaseResultProblems(s, dir, false, kHookFiles));
    CallLog log;
    EXPECT_TRUE(ReadCallLog(dir + "/" EMU_CALL_LOG_NAME, &log)) << "no whole call log";
    EXPECT_EQ("", KeptTimeProblems(s, log));
    ScreenCapture screen;
    ASSERT_TRUE(ReadScreenDump(dir + "/SCREEN.BIN", &screen)) << "SCREEN.BIN is cut short";
    AsGoldenVariant(&screen);
    std::string have = FormatScreen(screen);
    // DOSBox 0.74's teletype scroll (the path of standard output on the
    // console) blanks the line it opens in attribute 07, where the BIOS takes
    // the attribute under the cursor; such cases leave that row out.
    if (s.Setting("dosbox") == "no-bottom-row") {
        std::string want = WithoutRow(ReadFileBytes(GoldenScreenPath(s)), screen.rows - 1);
        EXPECT_EQ(want, WithoutRow(have, screen.rows - 1)) << "bottom row left out";
        return;
    }
    std::string text = CompareGolden(GoldenScreenPath(s), have);
    EXPECT_TRUE(text.empty()) << text;
}

static std::string CaseName(const testing::TestParamInfo<Scenario> &info) {
    std::string name;
    for (char c : info.param.name)
        name += isalnum((unsigned char)c) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, DosboxCase, testing::ValuesIn(DosScenarios()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DosboxCase);

// ---- A long drop file -----------------------------------------------------

// 70000 lines, over a megabyte: past what a 16-bit int counts, what an
// unsigned one counts, and what one segment holds. /I lowers line 10 once
// and keeps every other byte; /O puts the original back.
// A Linux BBS writes dorinfo1.def into the directory DOSBox mounts: /I and
// /O write it over in place, so the host keeps that name, and the next
// caller's dorinfo1.def from the BBS never meets a stale DORINFO1.DEF.
TEST(DosboxHostNames, RewritesKeepTheHostsSpelling) {
    ScratchDir root("emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX");
    ASSERT_FALSE(root.path().empty());
    WriteFileBytes(root.path() + "/dorinfo1.def", FixtureBytes("ra3.def"));
    WriteFileBytes(root.path() + "/exitinfo.bbs", FixtureBytes("exitinfo-ef.bbs"));
    fs::copy_file(EMUSHIFT_COM_PATH, root.path() + "/EMUSHIFT.COM");
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, root.path(),
                                 "@ECHO OFF\n"
                                 "EMUSHIFT.COM /I >NUL\n"
                                 "EMUSHIFT.COM /R >NUL\n"
                                 "EMUSHIFT.COM /R- >NUL\n"
                                 "EMUSHIFT.COM /O >NUL\n"
                                 "IF ERRORLEVEL 3 ECHO /O gave 3 or more >>STATUS.TXT\n"
                                 "IF ERRORLEVEL 4 ECHO /O gave 4 or more >>STATUS.TXT\n",
                                 120);
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ("/O gave 3 or more\r\n", ReadFileBytes(root.path() + "/STATUS.TXT"));
    std::vector<std::string> drops;
    for (const auto &entry : fs::directory_iterator(root.path())) {
        std::string name = entry.path().filename().string();
        if (strncasecmp(name.c_str(), "dorinfo1.", 9) == 0) drops.push_back(name);
    }
    EXPECT_EQ(std::vector<std::string>{"dorinfo1.def"}, drops);
    EXPECT_EQ(FixtureBytes("ra3.def"), ReadFileBytes(root.path() + "/dorinfo1.def"));
}

TEST(DosboxLongFile, DowngradeAndRestoreKeepEveryLine) {
    ScratchDir root("emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX");
    ASSERT_FALSE(root.path().empty());
    std::string tail;
    for (int i = 1; i <= 70000; ++i)
        tail += "more of the drop file, line " + std::to_string(i) + "\r\n";
    const std::string original = FixtureBytes("ra3.def") + tail;
    WriteFileBytes(root.path() + "/DORINFO1.DEF", original);
    fs::copy_file(EMUSHIFT_COM_PATH, root.path() + "/EMUSHIFT.COM");
    // DOSBox creates the file of a redirection even when the IF is false:
    // the status lines are appended and read for their text.
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, root.path(),
                                 "@ECHO OFF\n"
                                 "EMUSHIFT.COM /I >I.TXT\n"
                                 "IF ERRORLEVEL 1 ECHO /I gave 1 or more >>STATUS.TXT\n"
                                 "COPY DORINFO1.DEF LOWERED.DEF >NUL\n"
                                 "EMUSHIFT.COM /O >O.TXT\n"
                                 "IF ERRORLEVEL 3 ECHO /O gave 3 or more >>STATUS.TXT\n"
                                 "IF ERRORLEVEL 4 ECHO /O gave 4 or more >>STATUS.TXT\n",
                                 120);
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ("/O gave 3 or more\r\n", ReadFileBytes(root.path() + "/STATUS.TXT"));
    std::string lowered = ReadFileBytes(root.path() + "/LOWERED.DEF");
    EXPECT_EQ(original.size(), lowered.size());
    EXPECT_TRUE(lowered == FixtureBytes("ra1.def") + tail) << "/I changed more than line 10";
    EXPECT_TRUE(ReadFileBytes(root.path() + "/DORINFO1.DEF") == original)
        << "/O did not put the original back";
    EXPECT_FALSE(fs::exists(root.path() + "/DORINFO1.$$$"));
}

// ---- The call log -----------------------------------------------------------

static CallRecord Call(unsigned short ax, unsigned short bx, const char *name = "",
                       const char *name2 = "") {
    CallRecord c = {};
    c.ax = c.axOut = ax;
    c.bx = bx;
    snprintf(c.name, sizeof c.name, "%s", name);
    snprintf(c.name2, sizeof c.name2, "%s", name2);
    return c;
}
static CallRecord Opened(unsigned short function, const char *name, unsigned short handle) {
    CallRecord c = Call(function, 0, name);
    c.axOut = handle;
    return c;
}
static CallRecord Timed(unsigned short ax, unsigned short handle, unsigned long packed) {
    CallRecord c = Call(ax, handle);
    c.cx = c.cxOut = (unsigned short)packed;
    c.dx = c.dxOut = (unsigned short)(packed >> 16);
    return c;
}

TEST(DosboxCallLog, EveryRewrittenDropFileGetsTheTimeItHad) {
    const unsigned long laid = DosTimeOf(LaidOutTime(Scenario(), "DORINFO1.DEF"));
    const unsigned long now = DosTimeOf(time(0));
    const CallRecord openDrop = Opened(0x3D00, "DORINFO1.DEF", 5), getDrop = Timed(0x5700, 5, laid),
                     makeSave = Opened(0x3C00, "DORINFO1.$$$", 6),
                     makeDrop = Opened(0x3C00, "DORINFO1.DEF", 7);
    const struct {
        const char *name; // the case of the table
        const char *want; // in the problems; "" for none
        std::vector<CallRecord> calls;
    } kCases[] = {
        {"downgrade-3",
         "",
         {openDrop, getDrop, makeSave, Call(0x4000, 6), Timed(0x5701, 6, laid), Call(0x3E00, 6),
          makeDrop, Call(0x4000, 7), Timed(0x5701, 7, laid), Call(0x3E00, 7), Call(0x3E00, 5)}},
        {"downgrade-3",
         "DORINFO1.DEF was rewritten, but no 5701h",
         {openDrop, getDrop, makeSave, Call(0x4000, 6), Timed(0x5701, 6, laid), Call(0x3E00, 6),
          makeDrop, Call(0x4000, 7), Call(0x3E00, 7)}},
        {"downgrade-3",
         "DORINFO1.DEF set to",
         {openDrop, getDrop, makeDrop, Call(0x4000, 7), Timed(0x5701, 7, now), Call(0x3E00, 7)}},
        {"downgrade-3",
         "a write on DORINFO1.DEF after its time was set",
         {openDrop, getDrop, makeDrop, Timed(0x5701, 7, laid), Call(0x4000, 7), Call(0x3E00, 7)}},
        {"downgrade-3",
         "before any drop file's time was read",
         {openDrop, makeDrop, Call(0x4000, 7), Timed(0x5701, 7, laid), Call(0x3E00, 7)}},
        {"downgrade-3",
         "DORINFO1.DEF reads as",
         {openDrop, Timed(0x5700, 5, now), makeDrop, Timed(0x5701, 7, now), Call(0x3E00, 7)}},
        // The save file becomes the drop file: its time counts where it ends up.
        {"restore-3",
         "",
         {openDrop, getDrop, makeSave, Call(0x4000, 6), Timed(0x5701, 6, laid), Call(0x3E00, 6),
          Call(0x3E00, 5), Call(0x4100, 0, "DORINFO1.DEF"),
          Call(0x5600, 0, "DORINFO1.$$$", "DORINFO1.DEF")}},
        {"restore-3",
         "DORINFO1.DEF was rewritten, but no 5701h",
         {openDrop, getDrop, makeSave, Timed(0x5701, 6, laid), Call(0x3E00, 6),
          Call(0x4100, 0, "DORINFO1.$$$"), makeDrop, Call(0x4000, 7), Call(0x3E00, 7)}},
    };
    for (const auto &c : kCases) {
        CallLog log;
        log.calls = c.calls;
        Scenario s = FindScenario(c.name);
        if (s.name != c.name) ADD_FAILURE() << "no case " << c.name;
        std::string problems = KeptTimeProblems(s, log);
        if (*c.want == 0)
            EXPECT_EQ("", problems) << c.name;
        else
            EXPECT_NE(std::string::npos, problems.find(c.want)) << c.name << ": " << problems;
    }
}

// ---- The pieces of the batch -----------------------------------------------

TEST(DosboxBatch, VersionCommandTakesTheMinorAsWritten) {
    const struct {
        const char *setting; // "" for none
        const char *command;
    } kCases[] = {{"", "VER SET 5 0"},      {"3.00", "VER SET 3 0"},  {"3.09", "VER SET 3 9"},
                  {"3.10", "VER SET 3 10"}, {"2.11", "VER SET 2 11"}, {"20.00", "VER SET 20 0"}};
    for (const auto &c : kCases) {
        Scenario s;
        if (*c.setting != 0) s.host["dos"] = c.setting;
        EXPECT_EQ(c.command, VersionCommand(s)) << "dos=" << c.setting;
    }
}

TEST(DosboxBatch, StatusIsTheHighestLevelWritten) {
    const struct {
        const char *levels;
        int status;
    } kCases[] = {
        {"", -1}, {"0\r\n", 0}, {"0\r\n1\r\n2\r\n", 2}, {"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", 6}};
    for (const auto &c : kCases)
        EXPECT_EQ(c.status, StatusFromLevels(c.levels)) << Escape(c.levels);
}

TEST(DosboxBatch, BannerRowIsComparedAsTheGoldenVariantShowsIt) {
    const std::string shown = "EMUSHIFT" EMU_VERSION_TEXT "  [C++]";
    const std::string golden = "EMUSHIFT" EMU_VERSION_TEXT_386 "  [C++]";
    ScreenCapture screen;
    screen.rows = 2;
    screen.cols = 40;
    screen.chars.assign(80, ' ');
    screen.attrs.assign(80, 0x07);
    std::copy(shown.begin(), shown.end(), screen.chars.begin() + 40);
    std::fill(screen.attrs.begin() + 40, screen.attrs.begin() + 40 + (ptrdiff_t)shown.size(), 0x0B);
    screen.cursorRow = 1;
    screen.cursorCol = (int)shown.size();
    AsGoldenVariant(&screen);
    std::string row(screen.chars.begin() + 40, screen.chars.end());
    EXPECT_EQ(golden + std::string(40 - golden.size(), ' '), row);
    EXPECT_EQ(std::string(golden.size(), 0x0B) + std::string(40 - golden.size(), 0x07),
              std::string(screen.attrs.begin() + 40, screen.attrs.end()));
    EXPECT_EQ((int)golden.size(), screen.cursorCol);
    EXPECT_EQ(std::string(40, ' '), std::string(screen.chars.begin(), screen.chars.begin() + 40));
}

TEST(DosboxBatch, WithoutRowDropsOnlyThatRowsLines) {
    std::string text = "cursor 24 0\nrow  03 |a 24 |\nattr 03 |777777|\nrow  24 |b|\n"
                       "attr 24 |F|\nbackground 1\n";
    EXPECT_EQ("cursor 24 0\nrow  03 |a 24 |\nattr 03 |777777|\nbackground 1\n",
              WithoutRow(text, 24));
    EXPECT_EQ(text, WithoutRow(text, 4));
}

TEST(DosboxBatch, ArgumentsPassAsWrittenAndRedirectionFollowsTheSetting) {
    Scenario s;
    s.args = {"/I", "/5%"};
    std::string problem;
    std::string batch = CaseBatch(s, "C0007", &problem);
    EXPECT_EQ("", problem);
    EXPECT_NE(std::string::npos, batch.find("CD \\C0007\n"));
    EXPECT_NE(std::string::npos,
              batch.find("\nC:\\TIMEHOOK.COM C:\\EMUSHIFT.COM /I /5%% >STDOUT.TXT\n"));
    s.host["stdout"] = "console";
    batch = CaseBatch(s, "C0007", &problem);
    EXPECT_NE(std::string::npos, batch.find("\nC:\\TIMEHOOK.COM C:\\EMUSHIFT.COM /I /5%%\n"));
    s.args = {"/I>X"};
    EXPECT_EQ("", CaseBatch(s, "C0007", &problem));
    EXPECT_NE("", problem);
}

// ---- The runner itself -----------------------------------------------------

TEST(DosboxRunner, RunsTheBatchOnTheMountedDirectory) {
    ScratchDir dir("emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX");
    ASSERT_FALSE(dir.path().empty());
    DosboxResult run =
        RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, dir.path(),
                  "@ECHO OFF\nECHO one >OUT.TXT\nIF EXIST RUN.BAT ECHO two >>OUT.TXT\n", 30);
    ASSERT_TRUE(run.started) << run.log;
    EXPECT_TRUE(run.finished) << run.log;
    EXPECT_EQ("one\r\ntwo\r\n", ReadFileBytes(dir.path() + "/OUT.TXT"));
    EXPECT_EQ("@ECHO OFF\r\nECHO one >OUT.TXT\r\nIF EXIST RUN.BAT ECHO two >>OUT.TXT\r\n",
              ReadFileBytes(dir.path() + "/RUN.BAT"));
}

TEST(DosboxRunner, EndsAHangingSessionAtItsDeadline) {
    ScratchDir dir("emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX");
    ASSERT_FALSE(dir.path().empty());
    DosboxResult run =
        RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, dir.path(), ":LOOP\nGOTO LOOP\n", 2);
    ASSERT_TRUE(run.started) << run.log;
    EXPECT_FALSE(run.finished);
    EXPECT_LT(run.seconds, 10);
}
