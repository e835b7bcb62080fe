// The real Linux program under strace: killed at each of its system calls in
// turn, and with each of its system calls in turn failing with EIO, for
// every rewriting switch, on drop files of one and of several stream blocks
// and on a drop file that is a symbolic link (which is copied over in place).
// After a kill the natural next commands must find the text whole and end
// as after the run whole or without it; a failed call must end the run as
// the run whole ends or with status 2, the text kept all the same.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <iostream>
#include <mutex>

#include "crash_table.h"
#include "dir_state.h"
#include "process.h"

namespace {

const std::string kProgram = EMUSHIFT_PROGRAM;

RunSwitch RealRunner(const Workspaces &spaces) {
    return [&spaces](const std::string &arg, const std::string &dir, int worker) {
        return RunProcess({kProgram, arg}, dir, spaces.Dir(worker, "scratch") + "/run.txt").status;
    };
}

struct RealCase {
    CrashCase c;
    CrashOracle oracle;
    int wholeStatus = -1;
    std::vector<CallPoint> calls; // of the crashed run, in order
    size_t mainStart = 0;         // the first call of the program's own code
};

// True when the drop text name is one the table takes: every one, unless
// EMUSHIFT_CRASH_TEXTS lists some (names separated by commas), as the FUSE
// lane does where a read of a byte at a time makes the large ones too long.
bool TextTaken(const std::string &name) {
    const char *listed = getenv("EMUSHIFT_CRASH_TEXTS");
    if (listed == nullptr || listed[0] == 0) return true;
    return ("," + std::string(listed) + ",").find("," + name + ",") != std::string::npos;
}

// Every case, run whole and traced.
std::vector<RealCase> RealCases(const Workspaces &spaces, const std::string &strace,
                                std::vector<std::string> *problems) {
    std::vector<RealCase> cases;
    // The Linux program reads and writes in blocks of 64 KiB.
    for (const DropText &text : DropTexts(65536)) {
        if (!TextTaken(text.name)) continue;
        for (const CrashSwitch &run : CrashSwitches())
            for (bool linked : {false, true}) {
                RealCase r;
                r.c = MakeCrashCase(run.name + " on " + text.name +
                                        (linked ? " behind a symbolic link" : ""),
                                    text, run, linked);
                cases.push_back(r);
            }
    }
    std::mutex lock;
    ParallelFor(cases.size(), [&](size_t i, int worker) {
        RealCase &r = cases[i];
        std::string work = spaces.Dir(worker, "work");
        r.oracle = MakeOracle(r.c, RealRunner(spaces), work, worker);
        LayOutDir(work, r.oracle.before);
        r.calls = TraceCalls(strace, {kProgram, r.c.run.crashed}, work,
                             spaces.Dir(worker, "scratch") + "/trace.txt");
        EmptyDir(work);
        LayOutDir(work, r.oracle.before);
        r.wholeStatus = RealRunner(spaces)(r.c.run.crashed, work, worker);
        EmptyDir(work);
        // Before its first look at the terminal the program is still being
        // started by the C library (and the sanitizers): a kill there comes
        // before any file is touched, and a call failed there says nothing
        // of the program.
        for (size_t k = 0; k < r.calls.size(); ++k)
            if (r.calls[k].line.find("\"/dev/tty\"") != std::string::npos) {
                r.mainStart = k;
                break;
            }
        std::lock_guard<std::mutex> guard(lock);
        if (!r.oracle.problem.empty()) problems->push_back(r.c.name + ":\n" + r.oracle.problem);
        if (r.calls.empty()) problems->push_back(r.c.name + ": strace traced no call");
    });
    return cases;
}

// A call of the program's file services, which it must answer for when it
// fails; memory and signal calls are as much the C library's and the
// sanitizers' own, which stop the process for a failed one.
bool IsFileCall(const std::string &name) {
    static const char *const kNames[] = {
        "open",   "openat",    "creat",      "read",      "pread64", "write",      "pwrite64",
        "close",  "lseek",     "stat",       "lstat",     "fstat",   "newfstatat", "statx",
        "fsync",  "fdatasync", "ftruncate",  "truncate",  "rename",  "renameat",   "renameat2",
        "unlink", "unlinkat",  "getdents64", "fcntl",     "flock",   "fchmod",     "fchmodat",
        "fchown", "fchownat",  "utimensat",  "link",      "linkat",  "readlink",   "readlinkat",
        "ioctl",  "access",    "faccessat",  "faccessat2"};
    for (const char *file : kNames)
        if (name == file) return true;
    return false;
}

class LinuxUnderStrace : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        strace_ = StracePath(&why);
        if (strace_.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(spaces_.ok());
    }

    // Runs injection at each system call of every case, from the program's
    // own first (only at its file calls with fileCalls), and judges what each
    // run left; check gets the run's result and its case and says what is
    // wrong with its status.
    void RunTable(const std::string &title, const std::string &injection, bool fileCalls,
                  const std::function<std::string(const ProcessResult &, const RealCase &,
                                                  const CallPoint &)> &check,
                  bool checkTimes) {
        std::vector<std::string> problems;
        std::vector<RealCase> cases = RealCases(spaces_, strace_, &problems);
        struct Point {
            size_t c, call;
        };
        std::vector<Point> points;
        for (size_t i = 0; i < cases.size(); ++i)
            for (size_t k = cases[i].mainStart; k < cases[i].calls.size(); ++k)
                if (!fileCalls || IsFileCall(cases[i].calls[k].name)) points.push_back({i, k});
        std::atomic<long> nextRuns(0), failed(0);
        std::vector<JudgeCache> judged(cases.size());
        std::mutex lock;
        ParallelFor(points.size(), [&](size_t i, int worker) {
            const RealCase &r = cases[points[i].c];
            const CallPoint &call = r.calls[points[i].call];
            std::string work = spaces_.Dir(worker, "work");
            EmptyDir(work);
            LayOutDir(work, r.oracle.before);
            ProcessResult result =
                RunProcess(InjectAt(strace_, call, injection, {kProgram, r.c.run.crashed}), work,
                           spaces_.Dir(worker, "scratch") + "/injected.txt");
            if (result.status == 2) ++failed;
            DirState left = ReadDir(work);
            std::string problem = check(result, r, call);
            long runs = 0;
            problem +=
                JudgeLeft(r.c, r.oracle, left, RealRunner(spaces_), spaces_.Dir(worker, "spare"),
                          worker, &runs, checkTimes, &judged[points[i].c]);
            nextRuns += runs;
            if (problem.empty()) return;
            std::lock_guard<std::mutex> guard(lock);
            problems.push_back(
                r.c.name + ", " + injection + " at call " + std::to_string(points[i].call + 1) +
                " of " + std::to_string(r.calls.size()) + ": " + call.line + "\n" + problem +
                "the run wrote: \"" + result.output + "\"\nand left:\n" + Describe(left));
        });
        long states = 0, checks = 0;
        for (JudgeCache &cache : judged)
            states += cache.size();
        for (const Point &point : points)
            checks += (long)cases[point.c].c.run.nexts.size();
        std::cout << title << ": " << cases.size() << " cases, " << points.size()
                  << " system calls injected x their next commands = " << checks
                  << " next commands judged (" << states << " different directories left, "
                  << nextRuns.load() << " runs made); " << failed.load()
                  << " injected runs ended with status 2; " << problems.size()
                  << " points lost or mixed text\n";
        ReportProblems(problems);
    }

    std::string strace_;
    Workspaces spaces_{"emushift-strace"};
};

TEST_F(LinuxUnderStrace, NoKillAtAnySystemCallLosesTheText) {
    RunTable(
        "killed at every system call", "signal=SIGKILL", false,
        [](const ProcessResult &result, const RealCase &, const CallPoint &call) -> std::string {
            // The memory calls of the sanitizers' allocator differ from run
            // to run; a run that made one fewer goes through, and is judged
            // all the same.
            return KilledBySignal(result) || !IsFileCall(call.name)
                       ? ""
                       : "the run was not killed there (status " + std::to_string(result.status) +
                             ")\n";
        },
        true);
}

TEST_F(LinuxUnderStrace, EveryFailedSystemCallEndsWholeOrWithStatus2) {
    RunTable(
        "one failed file call", "error=EIO", true,
        [](const ProcessResult &result, const RealCase &r, const CallPoint &) -> std::string {
            return result.status == r.wholeStatus || result.status == 2
                       ? ""
                       : "status " + std::to_string(result.status) + ", want " +
                             std::to_string(r.wholeStatus) + " or 2\n";
        },
        // A refused time leaves a file as written: that is no lost text.
        false);
}

} // namespace
