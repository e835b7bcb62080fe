// The Linux program against what comes from outside a run: a reader of its
// standard output that went away, the caller hanging up or a signal while
// files change, and a second run in the same directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "scenario.h"

namespace {

struct Exit {
    int status = -1; // the exit status, or -1 when a signal ended the process
    int signal = 0;  // the signal that did
};

// Runs argv (the program first) in dir with standard input from /dev/null,
// standard output to out (-1: /dev/null) and no controlling terminal.
Exit RunCommand(const std::vector<std::string> &argv, const std::string &dir, int out = -1) {
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char *> args;
        for (const std::string &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Exit exit;
    if (WIFEXITED(status)) exit.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    return exit;
}

bool FileExists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string WorkDir(const TempDir &dir) {
    std::string work = dir.path() + "/work";
    mkdir(work.c_str(), 0755);
    WriteFileBytes(work + "/DORINFO1.DEF", FixtureBytes("ra3.def"));
    return work;
}

// The batch waits for the status; a reader that went away must not take it.
TEST(ClosedOutput, RunEndsWithItsOwnStatus) {
    TempDir dir;
    std::string work = WorkDir(dir);
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    close(pipeEnds[0]);
    Exit exit = RunCommand({EMUSHIFT_PROGRAM, "/I"}, work, pipeEnds[1]);
    close(pipeEnds[1]);
    EXPECT_EQ(0, exit.signal) << "ended by signal " << exit.signal;
    EXPECT_EQ(0, exit.status);
    EXPECT_EQ(FixtureBytes("ra1.def"), ReadFileBytes(work + "/DORINFO1.DEF"));
}

// A signal that arrives while the new text is made durable waits for the
// files to be whole, then ends the process as it would have.
class HeldSignal : public testing::TestWithParam<int> {};

TEST_P(HeldSignal, ActsOnlyOnceTheFilesAreWhole) {
    int signal = GetParam();
    if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    std::string work = WorkDir(dir);
    // The signal is sent as the first fsync, of the save file, begins.
    std::string inject = "fsync:signal=" + std::to_string(signal) + ":when=1";
    Exit exit = RunCommand({"strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                            "inject=" + inject, EMUSHIFT_PROGRAM, "/I"},
                           work);
    EXPECT_EQ(FixtureBytes("ra1.def"), ReadFileBytes(work + "/DORINFO1.DEF"));
    EXPECT_EQ(FixtureBytes("ra3.def"), ReadFileBytes(work + "/DORINFO1.$$$"));
    EXPECT_FALSE(FileExists(work + "/DORINFO1.$$R")) << "the work file is left";
    // strace passes the end on: a signal ends it by the same signal, or with
    // 128 and its number.
    EXPECT_TRUE(exit.signal == signal || exit.status == 128 + signal)
        << "status " << exit.status << ", signal " << exit.signal;
}

INSTANTIATE_TEST_SUITE_P(Linux, HeldSignal, testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &param) {
                             return std::string(sigabbrev_np(param.param));
                         });

// While another run holds the directory a run waits about a second, then
// ends with status 2 and touches nothing.
TEST(SecondRun, WaitsThenFailsTouchingNothing) {
    TempDir dir;
    std::string work = WorkDir(dir);
    int held = open(work.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, flock(held, LOCK_EX));
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    Exit exit = RunCommand({EMUSHIFT_PROGRAM, "/I"}, work);
    clock_gettime(CLOCK_MONOTONIC, &end);
    close(held);
    double waited =
        (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    EXPECT_EQ(2, exit.status);
    EXPECT_GT(waited, 0.5) << "it did not wait for the other run";
    EXPECT_LT(waited, 5.0) << "it waited far longer than a second";
    EXPECT_EQ(FixtureBytes("ra3.def"), ReadFileBytes(work + "/DORINFO1.DEF"));
    EXPECT_FALSE(FileExists(work + "/DORINFO1.$$$"));
    // Once the directory is free the same run works.
    EXPECT_EQ(0, RunCommand({EMUSHIFT_PROGRAM, "/I"}, work).status);
}

} // namespace
