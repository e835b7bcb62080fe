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
#include "dos_cases.h"
#include "dosbox_runner.h"
#include "emuconf.h"
#include "fat_image.h"
#include "kept_times.h"
#include "scenario.h"
#include "robust/case_name.h"

namespace fs = std::filesystem;

// "VER SET M m" for the case's dos=M.mm setting; DOS 5.00 without one.
static std::string VersionCommand(const Scenario &s) {
    unsigned major = 5, minor = 0;
    sscanf(s.Setting("dos", "5.00").c_str(), "%u.%u", &major, &minor);
    return "VER SET " + std::to_string(major) + " " + std::to_string(minor);
}

// The files a case's run leaves besides those of kBatchFiles.
static const std::vector<std::string> kHookFiles = {EMU_CALL_LOG_NAME};

// The batch lines of one case, run in C:\dir, its reads cut to readCap
// bytes (0: as asked). Fills problem and returns "" when the arguments
// cannot pass through a batch line.
static std::string CaseBatch(const Scenario &s, const std::string &dir, int readCap,
                             std::string *problem) {
    std::string hook = "C:\\TIMEHOOK.COM ";
    if (readCap > 0) hook += "/R" + std::to_string(readCap) + " ";
    std::string command = CaseCommand(s, hook + "C:\\EMUSHIFT.COM", problem);
    if (command.empty()) return "";
    std::string batch = "CD \\" + dir + "\n" + VersionCommand(s) + "\n";
    // Every case starts on a blank screen in attribute 07 with the cursor
    // at the top, as on the test platform.
    batch += "CLS\n" + command + "\n";
    // Nothing between the program and the dump may write to the screen.
    return batch + StatusLines() + "C:\\SCRDUMP.COM\n";
}

// One DOSBox session for the whole table, run when a test first needs it;
// another with reads that come short.
struct Session {
    ScratchDir root{"emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX"}; // mounted as C:
    DosboxResult run;
    BatchCases cases;        // by case name, in their host directories
    bool reachedEnd = false; // the batch wrote its last file
};

// The session whose reads return at most readCap bytes (0: as asked).
static const Session &TheSession(int readCap = 0) {
    static Session sessions[2];
    static bool done[2];
    Session &session = sessions[readCap > 0];
    if (done[readCap > 0]) return session;
    done[readCap > 0] = true;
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
        std::string lines = CaseBatch(s, dir, readCap, &why);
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
    std::string screen = CaseScreenProblems(s, dir, true);
    EXPECT_TRUE(screen.empty()) << screen;
}

INSTANTIATE_TEST_SUITE_P(Table, DosboxCase, testing::ValuesIn(DosScenarios()), CaseName<Scenario>);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DosboxCase);

// Every case again with each read of the program's cut to a byte (TIMEHOOK
// /R1), as a network drive may cut them: DOS's open tells no length, so
// every file ends only at a read that returns nothing, and each case must
// end as with whole reads.
TEST(DosboxShortReads, EveryCaseEndsAsWithWholeReads) {
    const Session &session = TheSession(1);
    ASSERT_TRUE(session.run.finished) << "DOSBox did not finish (" << session.run.seconds << " s)\n"
                                      << session.run.log;
    std::vector<Scenario> cases = DosScenarios();
    int failed = 0;
    for (const Scenario &s : cases) {
        std::string problems, dir = FinishedCaseDir(session.cases, s.name, &problems);
        if (problems.empty()) {
            problems = CaseResultProblems(s, dir, false, kHookFiles);
            CallLog log;
            problems += ReadCallLog(dir + "/" EMU_CALL_LOG_NAME, &log) ? KeptTimeProblems(s, log)
                                                                       : "no whole call log\n";
            problems += CaseScreenProblems(s, dir, true);
        }
        if (problems.empty()) continue;
        // The first few in full, the rest by name.
        if (++failed <= 3)
            ADD_FAILURE() << s.name << " (cases.txt line " << s.lineNumber << "):\n" << problems;
        else
            ADD_FAILURE() << s.name << " (cases.txt line " << s.lineNumber << ")";
    }
    EXPECT_EQ(0, failed) << "of " << cases.size() << " cases";
}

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
    std::string batch = CaseBatch(s, "C0007", 0, &problem);
    EXPECT_EQ("", problem);
    EXPECT_NE(std::string::npos, batch.find("CD \\C0007\n"));
    EXPECT_NE(std::string::npos,
              batch.find("\nC:\\TIMEHOOK.COM C:\\EMUSHIFT.COM /I /5%% >STDOUT.TXT\n"));
    s.host["stdout"] = "console";
    batch = CaseBatch(s, "C0007", 0, &problem);
    EXPECT_NE(std::string::npos, batch.find("\nC:\\TIMEHOOK.COM C:\\EMUSHIFT.COM /I /5%%\n"));
    s.args = {"/I>X"};
    EXPECT_EQ("", CaseBatch(s, "C0007", 0, &problem));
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

// ---- A full disk image ------------------------------------------------------

// DOSBox's image driver (IMGMOUNT) takes a new file's first write on a disk
// with no free cluster and reports it whole: the directory gets the length
// and no cluster, and the data land in a sector of the root directory. So
// every rewrite on such a disk that needs a new file must end as a failed
// write, status 2, with
// the disk as it was, as any other system reads it: the same files, the
// same bytes, and a file system that checks clean.
TEST(DosboxFullImage, EveryRewriteFailsAndKeepsTheDisk) {
    if (!HaveMtools()) GTEST_SKIP() << "mtools is not installed";
    ScratchDir root("emushift-dosbox", "EMUSHIFT_KEEP_DOSBOX");
    ASSERT_FALSE(root.path().empty());
    typedef std::vector<std::pair<std::string, std::string>> Files;
    const struct {
        const char *args;
        Files files;
    } kRuns[] = {
        {"/I", {{"DORINFO1.DEF", "ra3.def"}}},
        {"/IO", {{"DORINFO1.DEF", "ra2.def"}}},
        // A code with more on its line: the restored text needs a new file.
        {"/O", {{"DORINFO1.DEF", "ra1.def"}, {"DORINFO1.$$$", "ra3-more.def"}}},
        {"/R", {{"DORINFO1.DEF", "ra3.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}}},
        {"/R-", {{"DORINFO1.DEF", "ra3-R.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}}},
    };
    fs::copy_file(EMUSHIFT_COM_PATH, root.path() + "/EMUSHIFT.COM");
    std::string batch = "@ECHO OFF\n";
    std::vector<FatImage> images;
    for (size_t i = 0; i < sizeof kRuns / sizeof kRuns[0]; ++i) {
        const std::string n = std::to_string(i + 1), drive(1, (char)('D' + i));
        FatImage image;
        image.path = root.path() + "/FULL" + n + ".IMG";
        std::string why;
        ASSERT_TRUE(MakeFloppy(image, 1440, "", &why)) << why;
        const std::string laid = root.path() + "/LAID" + n;
        fs::create_directory(laid);
        Scenario s;
        s.before = kRuns[i].files;
        LayOutFiles(s, laid);
        for (const auto &file : kRuns[i].files)
            ASSERT_TRUE(CopyIn(image, laid + "/" + file.first, "/", &why)) << why;
        ASSERT_TRUE(FillTo(image, 0, &why)) << why;
        images.push_back(image);
        fs::create_directory(root.path() + "/R" + n);
        std::string status = StatusLines();
        for (size_t at = 0; (at = status.find(">>STATUS.TXT", at)) != std::string::npos;)
            status.replace(at, 12, ">>C:\\R" + n + "\\STATUS.TXT");
        batch += "IMGMOUNT " + drive + " C:\\FULL" + n + ".IMG -t floppy >NUL\n" + drive + ":\n" +
                 "C:\\EMUSHIFT.COM " + kRuns[i].args + " >C:\\R" + n + "\\STDOUT.TXT\n" + status +
                 "C:\n";
    }
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, root.path(), batch, 60);
    ASSERT_TRUE(run.finished) << run.log;
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(std::string("EMUSHIFT ") + kRuns[i].args + " on a full image");
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(2, StatusFromLevels(ReadFileBytes(root.path() + "/R" + n + "/STATUS.TXT")));
        const std::string back = root.path() + "/BACK" + n;
        fs::create_directory(back);
        std::string why;
        ASSERT_TRUE(CopyOut(images[i], {"/"}, back, &why)) << why;
        Scenario s;
        s.before = s.after = kRuns[i].files;
        std::string problems = CompareFiles(s, back, {"FILLER.$$F"}, false);
        EXPECT_EQ("", problems);
        int status = -1;
        std::string check = CommandOutput(std::string(EMUSHIFT_FSCK_FAT) + " -n " +
                                              ShellQuote(images[i].path) + " 2>&1",
                                          &status);
        EXPECT_EQ(0, status) << "the file system is damaged:\n" << check;
    }
}
