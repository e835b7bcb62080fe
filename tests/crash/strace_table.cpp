// The table of injections at every system call of the real program, and the
// cases it runs, traced.
#include "strace_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <mutex>

// The runner copies program but keeps spaces by reference, so the Workspaces must outlive it.
// Output goes to run.txt in the worker's own scratch directory, so two runs at once need different
// worker numbers.
RunSwitch RealRunner(const std::string &program, const Workspaces &spaces) {
    return [program, &spaces](const std::string &arg, const std::string &dir, int worker) {
        return RunProcess({program, arg}, dir, spaces.Dir(worker, "scratch") + "/run.txt").status;
    };
}

// Names are compared whole: "openat" matches, while a name not listed, such as "mmap", does not.
// Leaving a name out drops its calls from a fileCalls table and makes KilledThere accept a run
// that was not killed there.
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

std::string KilledThere(const ProcessResult &result, const RealCase &, const CallPoint &call) {
    // The memory calls of the sanitizers' allocator differ from run to run;
    // a run that made one fewer goes through, and is judged all the same.
    return KilledBySignal(result) || !IsFileCall(call.name)
               ? ""
               : "the run was not killed there (status " + std::to_string(result.status) + ")\n";
}

// Every case, run whole and traced.
static std::vector<RealCase> RealCases(const std::string &program, const std::string &strace,
                                       const Workspaces &spaces,
                                       const std::vector<CrashCase> &crashCases,
                                       std::vector<std::string> *problems) {
    std::vector<RealCase> cases;
    // The vector reaches its full size before the threads start, so the references the jobs take
    // into it stay valid.
    for (const CrashCase &c : crashCases) {
        RealCase r;
        r.c = c;
        cases.push_back(r);
    }
    // Guards problems alone; each job writes only its own element of cases.
    std::mutex lock;
    ParallelFor(cases.size(), [&](size_t i, int worker) {
        RealCase &r = cases[i];
        std::string work = spaces.Dir(worker, "work");
        r.oracle = MakeOracle(r.c, RealRunner(program, spaces), work, worker);
        LayOutDir(work, r.oracle.before);
        r.calls = TraceCalls(strace, {program, r.c.run.crashed}, work,
                             spaces.Dir(worker, "scratch") + "/trace.txt");
        // The traced run may have changed the directory, so it is laid out afresh for the untraced
        // run that gives wholeStatus.
        EmptyDir(work);
        LayOutDir(work, r.oracle.before);
        r.wholeStatus = RealRunner(program, spaces)(r.c.run.crashed, work, worker);
        EmptyDir(work);
        // Before its first look at the terminal the program is still being
        // started by the C library (and the sanitizers): a kill there comes
        // before any file is touched, and a call failed there says nothing
        // of the program.
        for (size_t k = 0; k < r.calls.size(); ++k)
            if (r.calls[k].line.find("\"/dev/tty\"") != std::string::npos) {
                // The matching call is itself the first one injected: found at index 40, it leaves
                // out calls 0 to 39. With no match mainStart stays 0 and no call is left out.
                r.mainStart = k;
                break;
            }
        std::lock_guard<std::mutex> guard(lock);
        if (!r.oracle.problem.empty()) problems->push_back(r.c.name + ":\n" + r.oracle.problem);
        if (r.calls.empty()) problems->push_back(r.c.name + ": strace traced no call");
    });
    return cases;
}

// Works in two passes: RealCases first records each case's oracle and calls, then every chosen
// call becomes one job that injects there and judges the directory left.
void RunStraceTable(const std::string &program, const std::string &strace, const Workspaces &spaces,
                    const std::vector<CrashCase> &crashCases, const std::string &title,
                    const std::string &injection, bool fileCalls, const InjectedCheck &check,
                    bool checkTimes, bool checkModes) {
    std::vector<std::string> problems;
    std::vector<RealCase> cases = RealCases(program, strace, spaces, crashCases, &problems);
    struct Point {
        size_t c, call;
    };
    // One flat list lets the workers share out calls rather than whole cases. A case 0 with five
    // calls and mainStart 2 gives {0,2}, {0,3} and {0,4} when fileCalls is false.
    std::vector<Point> points;
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t k = cases[i].mainStart; k < cases[i].calls.size(); ++k)
            if (!fileCalls || IsFileCall(cases[i].calls[k].name)) points.push_back({i, k});
    // Atomic because the jobs add to them without holding the lock.
    std::atomic<long> nextRuns(0), failed(0);
    // One cache for each case, since what is judged depends on that case's oracle and next
    // commands.
    std::vector<JudgeCache> judged(cases.size());
    std::mutex lock;
    ParallelFor(points.size(), [&](size_t i, int worker) {
        const RealCase &r = cases[points[i].c];
        const CallPoint &call = r.calls[points[i].call];
        std::string work = spaces.Dir(worker, "work");
        // The job before on this worker leaves its files in place, so they are cleared before the
        // starting state is laid out.
        EmptyDir(work);
        LayOutDir(work, r.oracle.before);
        ProcessResult result =
            RunProcess(InjectAt(strace, call, injection, {program, r.c.run.crashed}), work,
                       spaces.Dir(worker, "scratch") + "/injected.txt");
        if (result.status == 2) ++failed;
        DirState left = ReadDir(work);
        std::string problem = check(result, r, call);
        long runs = 0;
        // Appended to the check's text, so a wrong status and a bad directory at one point make a
        // single problem.
        problem +=
            JudgeLeft(r.c, r.oracle, left, RealRunner(program, spaces), spaces.Dir(worker, "spare"),
                      worker, &runs, checkTimes, &judged[points[i].c], checkModes);
        nextRuns += runs;
        if (problem.empty()) return;
        std::lock_guard<std::mutex> guard(lock);
        // Calls are numbered from 1 over the whole trace: index 40 of 120 reads "call 41 of 120",
        // startup calls included.
        problems.push_back(
            r.c.name + ", " + injection + " at call " + std::to_string(points[i].call + 1) +
            " of " + std::to_string(r.calls.size()) + ": " + call.line + "\n" + problem +
            "the run wrote: \"" + result.output + "\"\nand left:\n" + Describe(left));
    });
    long states = 0, checks = 0;
    for (JudgeCache &cache : judged)
        states += cache.size();
    // Counts pairs of point and next command, not runs: three points of a case with four next
    // commands add 12, however many runs JudgeLeft made.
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
