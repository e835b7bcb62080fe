// What the DOS lanes (DOSBox, FreeDOS in QEMU, the 8088 PC in MAME) share
// about the scenario table's cases: which cases each can run, the batch
// lines of one case, and the screen check against the golden files, whose
// banner is the 80386 variant's.
#ifndef EMUSHIFT_TESTS_DOS_DOS_CASES_H
#define EMUSHIFT_TESTS_DOS_DOS_CASES_H

#include <functional>
#include <string>
#include <vector>

#include "batch_cases.h"
#include "scenario.h"

// The cases DOSBox can produce, and those a real DOS kernel can (read-only
// files as well).
std::vector<Scenario> DosScenarios();
std::vector<Scenario> RealDosScenarios();

// The golden screens show the 80386 variant's banner. The program under test
// shows its own (EMU_VERSION_TEXT as the including test is built); the
// screen is changed to show the 80386 text instead, the rest of its row
// moving with it as it would have been written.
void AsGoldenVariant(ScreenCapture *screen);

// What differs between the SCREEN.BIN a case left in dir and its golden
// screen; "" when they agree. With bottomRowQuirk a case marked
// dosbox=no-bottom-row is compared without its bottom row.
std::string CaseScreenProblems(const Scenario &s, const std::string &dir, bool bottomRowQuirk);

// The batch lines that run case s on a real DOS in the directory dir of the
// current drive: the program at program (through runhook with /V for a case
// that sets the DOS version), its errorlevels into STATUS.TXT and the screen
// dumped by scrdump. Fills problem and returns "" when the arguments cannot
// pass through a batch line.
std::string RealDosCaseBatch(const Scenario &s, const std::string &dir, const std::string &program,
                             const std::string &runhook, const std::string &scrdump,
                             std::string *problem);

// Runs each of count jobs (job(0) to job(count - 1)) on a pool of threads,
// as many as EMUSHIFT_LANE_JOBS says, else as the machine has cores.
void ParallelFor(size_t count, const std::function<void(size_t)> &job);

#endif
