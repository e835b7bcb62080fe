// The real Linux program in a real terminal emulator (tmux): the console
// shows the banner and usage screen in colour while a redirected standard
// output receives only the bell; and without any terminal, the lines on
// standard error.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "program_runner.h"
#include "scenario.h"

namespace {

class TerminalTest : public testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";
        socket_ = dir_.path() + "/tmux.sock";
    }
    void TearDown() override {
        std::string kill = "tmux -S '" + socket_ + "' kill-server 2>/dev/null";
        if (system(kill.c_str()) != 0) {
        }
    }

    // Runs command in an 80x25 tmux pane and returns the pane's text with its
    // colours as escape sequences, once the command has finished.
    std::string RunInPane(const std::string &command) {
        std::string done = dir_.path() + "/done";
        unlink(done.c_str());
        std::string start = "cd '" + dir_.path() + "' && env -u TMUX tmux -S '" + socket_ +
                            "' new-session -d -x 80 -y 25 \"" + command + "; touch '" + done +
                            "'; sleep 60\"";
        EXPECT_EQ(0, system(start.c_str()));
        for (int i = 0; i < 200 && access(done.c_str(), F_OK) != 0; ++i)
            usleep(50000);
        EXPECT_EQ(0, access(done.c_str(), F_OK)) << "the program did not finish";
        return CommandOutput("tmux -S '" + socket_ + "' capture-pane -p -e");
    }

    // Ends this tmux server and takes a socket of its own for the next one,
    // so that the next run cannot meet the server that is going away.
    void NextServer() {
        TearDown();
        socket_ += "x";
    }

    TempDir dir_;
    std::string socket_;
};

TEST_F(TerminalTest, UsageScreenInColourWhileStdoutGetsTheBell) {
    std::string screen = RunInPane(std::string(EMUSHIFT_PROGRAM) + " > out.txt 2> err.txt");
    EXPECT_EQ("\a", ReadFileBytes(dir_.path() + "/out.txt"));
    // With a screen to show them the lines go nowhere else.
    EXPECT_EQ("", ReadFileBytes(dir_.path() + "/err.txt"));
    // Light cyan banner, cyan credits, the bullet in white, the description
    // in light green and the synopsis in yellow.
    EXPECT_NE(std::string::npos, screen.find("\x1b[96mEMUSHIFT 5 (DOS 386)")) << screen;
    EXPECT_NE(std::string::npos, screen.find("\x1b[36mwritten by")) << screen;
    EXPECT_NE(std::string::npos, screen.find("\x1b[97m\xE2\x96\xA0")) << screen;
    EXPECT_NE(std::string::npos, screen.find("\x1b[92m RemoteAccess 1.xx/2.xx")) << screen;
    EXPECT_NE(std::string::npos, screen.find("\x1b[93mEMUSHIFT [/I|/O|/IO|/R|/R-|/D|/?]"))
        << screen;
    std::string plain = CommandOutput("tmux -S '" + socket_ + "' capture-pane -p");
    EXPECT_NE(std::string::npos,
              plain.find("\n         EMUSHIFT /D   display contents of DORINFO1.DEF file.\n"))
        << plain;
    // The banner is on the top line: the screen was cleared first.
    EXPECT_EQ(0u, plain.find("EMUSHIFT 5 (DOS 386)")) << plain;
}

TEST_F(TerminalTest, StdoutOnTheSameTerminalMovesTheCursor) {
    WriteFileBytes(dir_.path() + "/DORINFO1.DEF", FixtureBytes("ra3.def"));
    RunInPane(std::string(EMUSHIFT_PROGRAM) + " /I /D; echo rc=\\$?");
    // The downgrade's "\n\n" on standard output leaves a blank line before
    // the display's heading, and the shell's echo starts in the left column.
    std::string plain = CommandOutput("tmux -S '" + socket_ + "' capture-pane -p");
    EXPECT_NE(std::string::npos,
              plain.find("-\xE2\x96\xBA ANSI\n\n\xE2\x96\xA0 current contents of DORINFO1.DEF"))
        << plain;
    EXPECT_NE(std::string::npos, plain.find("\nrc=0")) << plain;
    EXPECT_NE(std::string::npos, plain.find("  FOSSIL detect: F")) << plain;
}

// --help and -h show the usage screen as /? does (and end with its status);
// other arguments keep their meaning.
TEST_F(TerminalTest, HelpSwitchesShowTheUsageScreen) {
    std::string plain[3];
    const char *const kArgs[3] = {"/?", "--help", "-h"};
    for (int i = 0; i < 3; ++i) {
        RunInPane(std::string(EMUSHIFT_PROGRAM) + " " + kArgs[i] + "; echo rc=\\$?");
        plain[i] = CommandOutput("tmux -S '" + socket_ + "' capture-pane -p");
        NextServer();
    }
    EXPECT_NE(std::string::npos, plain[0].find("EMUSHIFT /D   display contents")) << plain[0];
    EXPECT_NE(std::string::npos, plain[0].find("rc=5")) << plain[0];
    EXPECT_EQ(plain[0], plain[1]);
    EXPECT_EQ(plain[0], plain[2]);
    RunInPane(std::string(EMUSHIFT_PROGRAM) + " --x");
    EXPECT_NE(
        std::string::npos,
        CommandOutput("tmux -S '" + socket_ + "' capture-pane -p").find(" invalid parameter!"));
}

// NO_COLOR takes the colours away and leaves the text and the cursor as
// they are.
TEST_F(TerminalTest, NoColorLeavesTheTextAlone) {
    std::string coloured = RunInPane(std::string(EMUSHIFT_PROGRAM) + " /?");
    std::string plain = CommandOutput("tmux -S '" + socket_ + "' capture-pane -p");
    std::string cursor =
        CommandOutput("tmux -S '" + socket_ + "' display -p '#{cursor_x} #{cursor_y}'");
    NextServer();
    std::string bare = RunInPane("NO_COLOR=1 " + std::string(EMUSHIFT_PROGRAM) + " /?");
    EXPECT_NE(std::string::npos, coloured.find("\x1b[")) << coloured;
    EXPECT_EQ(std::string::npos, bare.find("\x1b[")) << bare;
    EXPECT_EQ(plain, CommandOutput("tmux -S '" + socket_ + "' capture-pane -p"));
    EXPECT_EQ(cursor,
              CommandOutput("tmux -S '" + socket_ + "' display -p '#{cursor_x} #{cursor_y}'"));
}

// --version writes the banner's first line to standard output and ends with
// status 0, with or without a terminal.
TEST(VersionSwitch, WritesTheBannersFirstLine) {
    TempDir dir;
    std::string command = "cd '" + dir.path() + "' && " + EMUSHIFT_PROGRAM +
                          " --version </dev/null >out.txt 2>err.txt";
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("EMUSHIFT 5 (DOS 386)  [C++]\n", ReadFileBytes(dir.path() + "/out.txt"));
    EXPECT_EQ("", ReadFileBytes(dir.path() + "/err.txt"));
}

// Standard output on the terminal, but no controlling terminal: the screen
// has nowhere to go, and the lines do not go to standard error either.
TEST_F(TerminalTest, StdoutOnATerminalKeepsStandardErrorUntouched) {
    RunInPane("setsid -w " + std::string(EMUSHIFT_PROGRAM) + " /X 2> err.txt; echo rc=\\$?");
    EXPECT_NE(std::string::npos,
              CommandOutput("tmux -S '" + socket_ + "' capture-pane -p").find("rc=5"));
    EXPECT_EQ("", ReadFileBytes(dir_.path() + "/err.txt"));
}

const std::string kUsageLog = UsageLog("\n");

// Without a controlling terminal and with standard output no terminal (a
// door batch run by a service, a cron job, a pipe) the screen has nowhere
// to go: its lines go to standard error as plain text, in UTF-8; the files,
// standard output and status are as ever.
TEST(NoTerminal, SaysWhyOnStandardError) {
    if (system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "setsid is missing";
    std::string drop = FixtureBytes("ra3.def");
    std::string umlaut = drop;
    umlaut.replace(umlaut.find("JANE"), 4, "J\x94RG");
    const struct {
        const char *what, *args;
        std::string drop, save;
        int status;
        std::string out, err, dropAfter, saveAfter;
    } kCases[] = {
        {"a failure: /O beside a stale save file", "/O", "", drop, 2, "",
         "darn, couldn't find the DORINFO1.DEF file!\n", "", drop},
        {"a success", "/I", drop, "", 0, "\r\n\r\n",
         "changing DORINFO1.DEF from ANSI/AVATAR -> ANSI\n", FixtureBytes("ra1.def"), drop},
        {"the usage screen", "", "", "", 5, "\a", kUsageLog, "", ""},
        {"code page 437 in a field", "/D /D", umlaut, "", 0, " \r\n",
         "current contents of DORINFO1.DEF file:\n", umlaut, ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.drop.empty()) WriteFileBytes(dir.path() + "/DORINFO1.DEF", c.drop);
        if (!c.save.empty()) WriteFileBytes(dir.path() + "/DORINFO1.$$$", c.save);
        std::string command = "cd '" + dir.path() + "' && setsid -w " + EMUSHIFT_PROGRAM + " " +
                              c.args + " </dev/null >out.txt 2>err.txt";
        int status = system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(c.status, WEXITSTATUS(status));
        EXPECT_EQ(Escape(c.out), Escape(ReadFileBytes(dir.path() + "/out.txt")));
        std::string err = ReadFileBytes(dir.path() + "/err.txt");
        if (c.drop == umlaut) {
            EXPECT_EQ(0u, err.find(c.err)) << err;
            EXPECT_NE(std::string::npos, err.find("\n      User name: J\xC3\xB6RG DOE\n")) << err;
        } else {
            EXPECT_EQ(c.err, err);
        }
        EXPECT_EQ(c.dropAfter, ReadFileBytes(dir.path() + "/DORINFO1.DEF"));
        EXPECT_EQ(c.saveAfter, ReadFileBytes(dir.path() + "/DORINFO1.$$$"));
    }
}

} // namespace
