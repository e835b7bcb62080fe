// The real Linux program under strace, at each of its system calls in turn:
// the cases of a table run whole and traced, and the table that injects a
// kill or a failure at every call of every case and judges what each run
// left (crash_table.h). Shared by the tmpfs table and the network lane.
#ifndef EMUSHIFT_TESTS_CRASH_STRACE_TABLE_H
#define EMUSHIFT_TESTS_CRASH_STRACE_TABLE_H

#include <functional>
#include <string>
#include <vector>

#include "crash_table.h"
#include "dir_state.h"
#include "process.h"

// A case run whole and traced.
struct RealCase {
    CrashCase c;
    CrashOracle oracle;
    int wholeStatus = -1;
    std::vector<CallPoint> calls; // of the crashed run, in order
    size_t mainStart = 0;         // the first call of the program's own code
};

// Runs program with one switch, whole, in a directory, its output in the
// worker's scratch space.
RunSwitch RealRunner(const std::string &program, const Workspaces &spaces);

// A call of the program's file services, which it must answer for when it
// fails; memory and signal calls are as much the C library's and the
// sanitizers' own, which stop the process for a failed one.
bool IsFileCall(const std::string &name);

// What a table checks of the injected run itself, beside what it left:
// "" when its status is right for the injection at call.
using InjectedCheck =
    std::function<std::string(const ProcessResult &, const RealCase &, const CallPoint &)>;

// The check of a kill: the run was ended by it.
std::string KilledThere(const ProcessResult &result, const RealCase &, const CallPoint &call);

// Runs injection at each system call of every case, from the program's own
// first (only at its file calls with fileCalls), in the workspaces' work
// directories, judges what each run left and reports every problem as a
// test failure; prints a line of figures under title. Files' times count
// with checkTimes, their permission bits with checkModes.
void RunStraceTable(const std::string &program, const std::string &strace, const Workspaces &spaces,
                    const std::vector<CrashCase> &crashCases, const std::string &title,
                    const std::string &injection, bool fileCalls, const InjectedCheck &check,
                    bool checkTimes, bool checkModes = true);

#endif
