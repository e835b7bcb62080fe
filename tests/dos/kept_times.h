// What the DOSBox tests read from the call log of TIMEHOOK.COM: whether the
// program gave every drop file it rewrote the date and time the drop file
// had, as DOS handed them to it (DOSBox itself keeps no time it is given).
#ifndef EMUSHIFT_TESTS_DOS_KEPT_TIMES_H
#define EMUSHIFT_TESTS_DOS_KEPT_TIMES_H

#include <string>
#include <vector>

#include "call_log.h"
#include "scenario.h"

struct CallLog {
    std::vector<CallRecord> calls;
    unsigned dropped = 0; // calls that found the log full
};

// Reads a CALLS.BIN; false when it is missing or not whole.
bool ReadCallLog(const std::string &path, CallLog *log);

// The packed DOS time (low word) and date (high word) of when, in local
// time, as DOSBox reports a host file's time.
unsigned long DosTimeOf(time_t when);

// What the calls of the case's run show wrong; "" when nothing:
// - each 5700h on a drop file the run has not written yet gives the time
//   the case laid it out with;
// - each 5701h comes after a 5700h on a drop file and sets the time the
//   latest of them gave, and nothing is written through its handle after it;
// - every drop file the case leaves changed got such a 5701h on the handle
//   it was written through (followed through renames).
std::string KeptTimeProblems(const Scenario &s, const CallLog &log);

#endif
