// Real processes for the tests of the Linux program: a run in a directory,
// runs held at a gate so that two start at once, and strace to kill a run,
// or fail one of its system calls, at a chosen call.
#ifndef EMUSHIFT_TESTS_CRASH_PROCESS_H
#define EMUSHIFT_TESTS_CRASH_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;    // the exit status, or -signal when a signal ended it
    std::string output; // what it wrote to standard output and error
};

// How a process is started.
struct ProcessOptions {
    int gate = -1;         // a pipe's read end: the process starts once it reads a byte
    uid_t uid = (uid_t)-1; // when root: run as this user (and group)
};

// Starts argv (argv[0] a path) in dir, standard input from /dev/null and
// standard output and error into outputPath. Returns the child's id, or -1.
pid_t StartProcess(const std::vector<std::string> &argv, const std::string &dir,
                   const std::string &outputPath, const ProcessOptions &options = {});

// Waits for the process StartProcess started and collects what it left.
ProcessResult FinishProcess(pid_t pid, const std::string &outputPath);

// StartProcess, then FinishProcess.
ProcessResult RunProcess(const std::vector<std::string> &argv, const std::string &dir,
                         const std::string &outputPath, const ProcessOptions &options = {});

// True when a run through strace was ended by the signal strace sent.
bool KilledBySignal(const ProcessResult &result);

// The path of strace when it is installed and may trace here; otherwise ""
// with *why saying what is missing.
std::string StracePath(std::string *why);

// One system call of a run: the nth (from 1) call of its name.
struct CallPoint {
    std::string name;
    int nth = 0;
    std::string line; // as the trace showed it
};

// The system calls a run of argv in dir makes, in order, from the first
// after the program was loaded (the execve itself is left out); dir is as
// the run leaves it afterwards. traceFile is scratch space outside dir.
std::vector<CallPoint> TraceCalls(const std::string &strace, const std::vector<std::string> &argv,
                                  const std::string &dir, const std::string &traceFile);

// The command line that runs argv under strace with the injection
// (e.g. "signal=SIGKILL" or "error=EIO") at point.
std::vector<std::string> InjectAt(const std::string &strace, const CallPoint &point,
                                  const std::string &injection,
                                  const std::vector<std::string> &argv);

#endif
