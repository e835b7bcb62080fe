// emushift.exe under Wine: the scenario table run by cmd.exe in a real
// console, every case the Windows program can produce, on the x86-64 and the
// i686 program, each case checked as in DOSBox (exit status, standard output,
// the files left, the console's screen against the same golden file); the
// usage and /D screens read back from the terminal the console draws on; and
// runs with no console at all, whose lines go to standard error.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>

#include "batch_cases.h"
#include "dir_state.h"
#include "race.h"
#include "scenario.h"
#include "wine_runner.h"

namespace fs = std::filesystem;

namespace {

// The two programs, each copied into the session's root under its own name.
struct Program {
    const char *arch;
    const char *path;
    const char *copy;
};
const Program kPrograms[] = {{"x86_64", EMUSHIFT_EXE_X86_64, "EMU64.EXE"},
                             {"i686", EMUSHIFT_EXE_I686, "EMU32.EXE"}};

// One run of the table: a case on one program.
struct WineCase {
    Scenario scenario;
    int program; // index into kPrograms
};

void PrintTo(const WineCase &c, std::ostream *out) {
    PrintTo(c.scenario, out);
    *out << " on " << kPrograms[c.program].arch;
}

std::vector<WineCase> WineCases() {
    std::vector<WineCase> cases;
    for (int p = 0; p < 2; ++p)
        for (const Scenario &s : LoadScenarios())
            if (s.RunsOnWindows()) cases.push_back({s, p});
    return cases;
}

// The prefix, made once for the whole test program.
struct Wine {
    ScratchDir root{"emushift-wine", "EMUSHIFT_KEEP_WINE"};
    WinePrefix prefix{root.path() + "/prefix"};
};

const Wine &TheWine() {
    static Wine wine;
    return wine;
}

// One console session for the whole table, run when a test first needs it.
struct Session {
    ScratchDir root{"emushift-wine-table", "EMUSHIFT_KEEP_WINE"};
    WineConsoleRun run;
    BatchCases cases; // by Key
    bool reachedEnd = false;
};

std::string Key(const WineCase &c) {
    return c.scenario.name + "@" + kPrograms[c.program].arch;
}

const Session &TheSession() {
    static Session session;
    static bool done = false;
    if (done) return session;
    done = true;
    const std::string &root = session.root.path();
    if (root.empty() || !TheWine().prefix.ok()) return session;
    for (const Program &p : kPrograms)
        fs::copy_file(p.path, root + "/" + p.copy);
    fs::copy_file(EMUSHIFT_SCRDUMP_EXE, root + "/SCRDUMP.EXE");
    std::string batch = "@ECHO OFF\n";
    std::vector<WineCase> cases = WineCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const WineCase &c = cases[i];
        char dir[16];
        snprintf(dir, sizeof dir, "C%04u", (unsigned)(i + 1));
        std::string host = root + "/" + dir;
        fs::create_directory(host);
        LayOutFiles(c.scenario, host);
        ApplyPermissions(c.scenario, host);
        session.cases.dirOf[Key(c)] = host;
        std::string why;
        std::string command =
            CaseCommand(c.scenario, std::string("..\\") + kPrograms[c.program].copy, &why);
        if (!why.empty()) {
            session.cases.problem[Key(c)] = why;
            continue;
        }
        // Every case starts on a blank screen in attribute 07 with the
        // cursor at the top; nothing between the program and the dump
        // writes to the screen.
        // Now and then (a case in some hundreds, more under load) the dump
        // leaves no file under Wine; nothing has written to the screen since,
        // so a second dump reads the same cells.
        // As rarely, cmd cannot start the program (CreateProcess fails
        // under load): it says "Can't recognize" and sets errorlevel 9009,
        // which the program never returns. Nothing ran, so the case starts
        // again on a blank screen.
        const std::string ran = std::string("R") + dir;
        batch += "CD " + std::string(dir) + "\nCLS\n" + command + "\nIF NOT ERRORLEVEL 9009 GOTO " +
                 ran + "\nIF ERRORLEVEL 9010 GOTO " + ran + "\nCLS\n" + command + "\n:" + ran +
                 "\n" + StatusLines() +
                 "..\\SCRDUMP.EXE\nIF NOT EXIST SCREEN.BIN ..\\SCRDUMP.EXE\nCD ..\n";
    }
    batch += "ECHO end >END.TXT\n";
    // Two program starts a case, a fraction of a second each; the margin is
    // for a loaded machine, and only a hang uses it up.
    session.run = TheWine().prefix.RunInConsole(root, batch, 60 + 2.0 * (double)cases.size());
    session.reachedEnd = fs::exists(root + "/END.TXT");
    return session;
}

TEST(WineSession, RunsEveryCaseToTheEnd) {
    ASSERT_TRUE(TheWine().prefix.ok()) << "wineboot failed\n" << TheWine().prefix.log();
    const Session &session = TheSession();
    ASSERT_FALSE(session.root.path().empty()) << "no scratch directory";
    EXPECT_TRUE(session.run.finished)
        << "the batch did not finish within the time limit (" << session.run.seconds
        << " s): a case hangs; the first case without a SCREEN.BIN is the one\n"
        << session.run.pane;
    EXPECT_TRUE(session.reachedEnd) << "the batch stopped early\n" << session.run.pane;
}

class WineTable : public testing::TestWithParam<WineCase> {};

TEST_P(WineTable, Run) {
    const Scenario &s = GetParam().scenario;
    const Session &session = TheSession();
    SCOPED_TRACE("case " + s.name + ", cases.txt line " + std::to_string(s.lineNumber) + ", " +
                 kPrograms[GetParam().program].arch);
    std::string why, dir = FinishedCaseDir(session.cases, Key(GetParam()), &why);
    ASSERT_EQ("", why);
    EXPECT_EQ("", CaseResultProblems(s, dir, true));
    ScreenCapture screen;
    ASSERT_TRUE(ReadScreenDump(dir + "/SCREEN.BIN", &screen)) << "SCREEN.BIN is cut short";
    std::string text = CompareGolden(GoldenScreenPath(s), FormatScreen(screen));
    EXPECT_TRUE(text.empty()) << text;
}

// A case name as GoogleTest takes it: letters, digits and underscores.
std::string TestName(const std::string &caseName) {
    std::string name;
    for (char c : caseName)
        name += isalnum((unsigned char)c) ? c : '_';
    return name;
}

std::string CaseName(const testing::TestParamInfo<WineCase> &info) {
    return TestName(info.param.scenario.name) + "_" + kPrograms[info.param.program].arch;
}

INSTANTIATE_TEST_SUITE_P(Table, WineTable, testing::ValuesIn(WineCases()), CaseName);

// ---- The screens as the terminal shows them ---------------------------------

std::string ScreenName(const testing::TestParamInfo<const char *> &info) {
    return TestName(info.param);
}

// A case of the table run alone in a console of its own; the screen is what
// the terminal under Wine's console shows, compared with the golden file.
class WineTerminal : public testing::TestWithParam<const char *> {};

TEST_P(WineTerminal, ShowsTheGoldenScreen) {
    ASSERT_TRUE(TheWine().prefix.ok()) << TheWine().prefix.log();
    Scenario s = FindScenario(GetParam());
    ASSERT_EQ(GetParam(), s.name);
    ScratchDir dir("emushift-wine-console", "EMUSHIFT_KEEP_WINE");
    fs::copy_file(EMUSHIFT_EXE_X86_64, dir.path() + "/EMUSHIFT.EXE");
    LayOutFiles(s, dir.path());
    std::string why, command = CaseCommand(s, "EMUSHIFT.EXE", &why);
    ASSERT_EQ("", why);
    WineConsoleRun run =
        TheWine().prefix.RunInConsole(dir.path(), "@ECHO OFF\nCLS\n" + command + "\n", 60);
    ASSERT_TRUE(run.finished) << run.pane;
    if (s.Setting("stdout") != "console") {
        EXPECT_EQ(Escape(s.stdoutBytes), Escape(ReadFileBytes(dir.path() + "/STDOUT.TXT")));
    }
    std::string have = FormatScreen(ScreenFromPane(run.pane, run.cursorRow, run.cursorCol));
    std::string text = CompareGolden(GoldenScreenPath(s), have);
    EXPECT_TRUE(text.empty()) << text << "--- pane\n" << run.pane;
}

// The usage screen, the display, and standard output on the console moving
// the same cursor as the console writer.
INSTANTIATE_TEST_SUITE_P(Screens, WineTerminal,
                         testing::Values("no-argument", "display-13-lines",
                                         "console-restore-downgrade"),
                         ScreenName);

TEST(WineTerminalColours, UsageScreenInTheDosColours) {
    ASSERT_TRUE(TheWine().prefix.ok()) << TheWine().prefix.log();
    ScratchDir dir("emushift-wine-console", "EMUSHIFT_KEEP_WINE");
    fs::copy_file(EMUSHIFT_EXE_I686, dir.path() + "/EMUSHIFT.EXE");
    WineConsoleRun run =
        TheWine().prefix.RunInConsole(dir.path(), "@ECHO OFF\nCLS\nEMUSHIFT /? 2>ERR.TXT\n", 60);
    ASSERT_TRUE(run.finished) << run.pane;
    // With a console to show them the lines go nowhere else.
    EXPECT_TRUE(fs::exists(dir.path() + "/ERR.TXT"));
    EXPECT_EQ("", ReadFileBytes(dir.path() + "/ERR.TXT"));
    // Light cyan banner, cyan credits, the bullet in white, the description
    // in light green and the synopsis in yellow, as the terminal got them.
    EXPECT_NE(std::string::npos, run.pane.find("\x1b[96mEMUSHIFT 5 (DOS 386)")) << run.pane;
    EXPECT_NE(std::string::npos, run.pane.find("\x1b[36mwritten by")) << run.pane;
    EXPECT_NE(std::string::npos, run.pane.find("\x1b[97m\xE2\x96\xA0")) << run.pane;
    EXPECT_NE(std::string::npos, run.pane.find("\x1b[92m RemoteAccess 1.xx/2.xx")) << run.pane;
    EXPECT_NE(std::string::npos, run.pane.find("\x1b[93mEMUSHIFT [/I|/O|/IO|/R|/R-|/D|/?]"))
        << run.pane;
}

// ---- The command line ---------------------------------------------------------

// cmd.exe hands the program its whole command line; the program splits it
// as DOS splits a command tail: quotes group nothing, except around the
// program's own path.
TEST(WineCommandLine, SplitAsOnDos) {
    ASSERT_TRUE(TheWine().prefix.ok()) << TheWine().prefix.log();
    ScratchDir dir("emushift-wine-console", "EMUSHIFT_KEEP_WINE");
    fs::copy_file(EMUSHIFT_EXE_X86_64, dir.path() + "/EMUSHIFT.EXE");
    WriteFileBytes(dir.path() + "/DORINFO1.DEF", FixtureBytes("ra3.def"));
    const struct {
        const char *line;
        int status;
    } kCases[] = {{"\"EMUSHIFT.EXE\" /D", 4},
                  {"EMUSHIFT.EXE \"/D\"", 5},
                  {"EMUSHIFT.EXE\t/D   /d", 0},
                  {"EMUSHIFT.EXE /D\"", 5}};
    std::string batch = "@ECHO OFF\n";
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
        batch += std::string(kCases[i].line) + " >NUL\nECHO %ERRORLEVEL% >S" + std::to_string(i) +
                 ".TXT\n";
    WineConsoleRun run = TheWine().prefix.RunInConsole(dir.path(), batch, 60);
    ASSERT_TRUE(run.finished) << run.pane;
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
        EXPECT_EQ(std::to_string(kCases[i].status) + " \r\n",
                  ReadFileBytes(dir.path() + "/S" + std::to_string(i) + ".TXT"))
            << kCases[i].line;
}

// ---- Files ------------------------------------------------------------------------

// The save and the work file are the program's own: an old one that is a
// second name of another file (a hard link) is only read and its name taken
// away; nothing is written through it. (A Unix symbolic link looks like its
// target to a program under Wine, so only Windows's own links show as links.)
TEST(WineFiles, OwnFilesAreNotWrittenThroughASecondName) {
    ASSERT_TRUE(TheWine().prefix.ok()) << TheWine().prefix.log();
    const struct {
        const char *args, *own;
        int status;
        const char *drop;
    } kCases[] = {{"/I", "DORINFO1.$$$", 0, "ra1.def"}, {"/R", "DORINFO1.$$R", 3, "ra3-R.def"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.args);
        ScratchDir dir("emushift-wine-console", "EMUSHIFT_KEEP_WINE");
        fs::copy_file(EMUSHIFT_EXE_X86_64, dir.path() + "/EMUSHIFT.EXE");
        WriteFileBytes(dir.path() + "/DORINFO1.DEF", FixtureBytes("ra3.def"));
        WriteFileBytes(dir.path() + "/EXITINFO.BBS", FixtureBytes("exitinfo-ef.bbs"));
        WriteFileBytes(dir.path() + "/OTHER.TXT", "not the program's\r\n");
        fs::create_hard_link(dir.path() + "/OTHER.TXT", dir.path() + "/" + c.own);
        WineConsoleRun run = TheWine().prefix.RunInConsole(
            dir.path(),
            std::string("@ECHO OFF\nEMUSHIFT ") + c.args + " >NUL\nECHO %ERRORLEVEL% >S.TXT\n", 60);
        ASSERT_TRUE(run.finished) << run.pane;
        EXPECT_EQ(std::to_string(c.status) + " \r\n", ReadFileBytes(dir.path() + "/S.TXT"));
        EXPECT_EQ("not the program's\r\n", ReadFileBytes(dir.path() + "/OTHER.TXT"));
        EXPECT_EQ(1u, fs::hard_link_count(dir.path() + "/OTHER.TXT"));
        EXPECT_EQ(FixtureBytes(c.drop), ReadFileBytes(dir.path() + "/DORINFO1.DEF"));
    }
}

// ---- No console ------------------------------------------------------------------

const std::string kUsageLog = UsageLog("\r\n");

// Started without a console (as by a service), the program has no screen:
// its lines go to standard error as plain text, CR LF at their ends; the
// files, standard output and status are as ever.
TEST(WineNoConsole, SaysWhyOnStandardError) {
    ASSERT_TRUE(TheWine().prefix.ok()) << TheWine().prefix.log();
    std::string drop = FixtureBytes("ra3.def");
    const struct {
        const char *what, *args;
        std::string drop, save;
        int status;
        std::string out, err, dropAfter, saveAfter;
    } kCases[] = {
        {"a failure: /O beside a stale save file", "/O", "", drop, 2, "",
         "darn, couldn't find the DORINFO1.DEF file!\r\n", "", drop},
        {"a success", "/I", drop, "", 0, "\r\n\r\n",
         "changing DORINFO1.DEF from ANSI/AVATAR -> ANSI\r\n", FixtureBytes("ra1.def"), drop},
        {"the usage screen", "", "", "", 5, "\a", kUsageLog, "", ""},
    };
    for (const Program &p : kPrograms)
        for (const auto &c : kCases) {
            SCOPED_TRACE(std::string(p.arch) + ", " + c.what);
            ScratchDir dir("emushift-wine-service", "EMUSHIFT_KEEP_WINE");
            if (!c.drop.empty()) WriteFileBytes(dir.path() + "/DORINFO1.DEF", c.drop);
            if (!c.save.empty()) WriteFileBytes(dir.path() + "/DORINFO1.$$$", c.save);
            std::string command = "cd '" + dir.path() + "' && setsid " + TheWine().prefix.Env() +
                                  " " EMUSHIFT_WINE " '" + p.path + "' " + c.args +
                                  " </dev/null >out.txt 2>err.txt";
            int status = system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(c.status, WEXITSTATUS(status));
            EXPECT_EQ(Escape(c.out), Escape(ReadFileBytes(dir.path() + "/out.txt")));
            EXPECT_EQ(Escape(c.err), Escape(ReadFileBytes(dir.path() + "/err.txt")));
            EXPECT_EQ(c.dropAfter, ReadFileBytes(dir.path() + "/DORINFO1.DEF"));
            EXPECT_EQ(c.saveAfter, ReadFileBytes(dir.path() + "/DORINFO1.$$$"));
        }
}

// ---- Two runs at once ----------------------------------------------------------

// Two runs of emushift.exe started together in one directory, over pairs of
// switches on a fresh and on a lowered drop file: each acts as it would
// alone, in one order or the other, or fails with status 2 touching
// nothing. Names and bytes are compared: Wine gives files its own bits.
// EMUSHIFT_WINE_RACE_PAIRS sets how many pairs (30 by default).
TEST(WineRaces, TwoRunsAtOnceEachActAsAloneOrTouchNothing) {
    if (access(EMUSHIFT_WINE, X_OK) != 0) GTEST_SKIP() << EMUSHIFT_WINE " is not installed";
    ASSERT_TRUE(TheWine().prefix.ok()) << TheWine().prefix.log();
    Workspaces spaces("emushift-wine-races");
    ASSERT_TRUE(spaces.ok());
    const char *set = getenv("EMUSHIFT_WINE_RACE_PAIRS");
    size_t wanted = set != nullptr ? (size_t)atol(set) : 30;
    const char *const kSwitches[] = {"/I", "/IO", "/O", "/R", "/R-", "/D"};
    DirEntry ef = FileEntry(FixtureBytes("exitinfo-ef.bbs"));
    const DirState kLayouts[] = {
        {{"DORINFO1.DEF", FileEntry(FixtureBytes("ra3.def"))}, {"EXITINFO.BBS", ef}},
        {{"DORINFO1.DEF", FileEntry(FixtureBytes("ra1.def"))},
         {"DORINFO1.$$$", FileEntry(FixtureBytes("ra3.def"))},
         {"EXITINFO.BBS", ef}},
    };
    struct Pair {
        size_t layout;
        std::string first, second;
        std::vector<RaceEnding> endings;
    };
    std::vector<Pair> kinds;
    for (size_t a = 0; a < 6; ++a)
        for (size_t b = a; b < 6; ++b)
            kinds.push_back({kinds.size() % 2, kSwitches[a], kSwitches[b], {}});
    if (kinds.size() > wanted) kinds.resize(wanted);
    CommandFor command = [](const std::string &arg) {
        return TheWine().prefix.Command(EMUSHIFT_EXE_X86_64, {arg});
    };
    ParallelFor(kinds.size(), [&](size_t i, int worker) {
        Pair &p = kinds[i];
        p.endings =
            SerialEndings(kLayouts[p.layout], p.first, p.second, command,
                          spaces.Dir(worker, "work"), spaces.Dir(worker, "scratch") + "/out.txt");
        for (RaceEnding &e : p.endings)
            e.files = NamesAndBytes(e.files);
    });
    std::vector<std::string> problems;
    std::map<std::string, long> outcomes;
    std::mutex lock;
    ParallelFor(wanted, [&](size_t i, int worker) {
        const Pair &p = kinds[i % kinds.size()];
        RaceResult result = RunAtOnce(kLayouts[p.layout], p.first, p.second, command,
                                      spaces.Dir(worker, "work"), spaces.Dir(worker, "scratch"));
        result.files = NamesAndBytes(result.files);
        std::string differences, how = MatchEnding(p.endings, result, &differences);
        std::lock_guard<std::mutex> guard(lock);
        ++outcomes[how.empty() ? "neither alone nor kept out" : how];
        if (how.empty())
            problems.push_back(p.first + " and " + p.second + " at once: statuses " +
                               std::to_string(result.first) + ", " + std::to_string(result.second) +
                               "; the files left:\n" + Describe(result.files) +
                               "differ from each serial ending:\n" + differences);
    });
    std::cout << "Wine races: " << wanted << " pairs of runs at once over " << kinds.size()
              << " pairs of switches:";
    for (const auto &outcome : outcomes)
        std::cout << " " << outcome.second << " " << outcome.first << ";";
    std::cout << "\n";
    for (const std::string &problem : problems)
        ADD_FAILURE() << problem;
}

} // namespace
