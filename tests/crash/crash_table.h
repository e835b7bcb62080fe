// What the crash tables share, on the test platform and on the real Linux
// program alike: the drop files and switches they crash, and the judgement
// of what a crashed or failed run left. A run that stops at any point must
// leave a directory from which every natural next command ends exactly as it
// ends after the run whole or after no run at all: text never lost, never
// mixed, and the original code never given up before it is safely elsewhere.
#ifndef EMUSHIFT_TESTS_CRASH_CRASH_TABLE_H
#define EMUSHIFT_TESTS_CRASH_CRASH_TABLE_H

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dir_state.h"

// The drop file's, the save file's and the two work files' names.
extern const char kDropName[];  // DORINFO1.DEF
extern const char kSaveName[];  // DORINFO1.$$$
extern const char kWriteName[]; // DORINFO1.$$R, a new text while it is written
extern const char kCopyName[];  // DORINFO1.$$C, a new text waiting to be copied in place

// A drop file's text to crash a run on.
struct DropText {
    std::string name;
    std::string bytes;
};

// A small drop file (CR LF and bare LF), one of several blocks of blockBytes
// (CR LF and bare LF), and one whose line 10 is longer than its code.
std::vector<DropText> DropTexts(size_t blockBytes);

// One switch crashed: the runs made whole before it, and the natural
// commands that follow it, each a list of runs of one switch.
struct CrashSwitch {
    std::string name;
    std::vector<std::string> before;
    std::string crashed;
    std::vector<std::vector<std::string>> nexts;
};

// /I, /IO, /O after /I, /R, /R- after /R, each with its natural next commands.
std::vector<CrashSwitch> CrashSwitches();

// A case of a table: a switch on a drop file, laid out in start; the drop
// file's text lives in textName (the drop file, or the target of its link).
struct CrashCase {
    std::string name;
    DirState start;
    CrashSwitch run;
    std::string textName = kDropName;
};

// The drop file and an error-free EXITINFO.BBS, both private (0600); with
// linked, the drop file is a symbolic link to NODE1.TXT, which holds the text.
CrashCase MakeCrashCase(const std::string &name, const DropText &text, const CrashSwitch &run,
                        bool linked = false);

// Runs the program once with one switch, whole, in dir; returns its status.
// worker names the calling thread's scratch space.
using RunSwitch = std::function<int(const std::string &arg, const std::string &dir, int worker)>;

// What the runs whole give, against which a crashed run is judged.
struct CrashOracle {
    DirState before; // after the runs before the crashed one
    DirState after;  // once the crashed run ran whole
    // For each next command: how it ends after the run whole, and without it.
    std::vector<DirState> endAfter, endWithout;
    // The next caller: the BBS writes that caller's drop file (of the same
    // length, another name in it) over the case's text, and /I runs.
    DirState nextCaller;
    std::string problem; // why the runs whole cannot serve; "" when they can
};

// Runs the case whole, in dir (emptied first and left as found).
CrashOracle MakeOracle(const CrashCase &c, const RunSwitch &run, const std::string &dir,
                       int worker);

// The judgements made for one case, by the directory judged: a directory
// that stops at several points leave alike (a stop before a call that
// changes no file leaves what a stop before the next one does) is judged
// once. Safe to share between threads.
class JudgeCache {
  public:
    // The judgement of state, or false when none was made yet.
    bool Find(const DirState &state, std::string *problems);
    void Keep(const DirState &state, const std::string &problems);
    // How many directories were judged.
    long size();

  private:
    std::mutex lock_;
    std::map<std::string, std::string> judged_;
};

// The problems with left, the directory a crashed or failed run of the case
// left: the text and the original code must be whole where the next run
// finds them, no file may be less private than the drop file, and every
// next command, run in dir from left, must end as after the run whole or
// without it, never with status 2 (files' times count with checkTimes, their
// permission bits and privacy with checkModes).
// Adds the runs made to *runs. "" when all is well. A judgement cache, where
// given, answers for a directory judged before.
std::string JudgeLeft(const CrashCase &c, const CrashOracle &oracle, const DirState &left,
                      const RunSwitch &run, const std::string &dir, int worker, long *runs,
                      bool checkTimes = true, JudgeCache *cache = nullptr, bool checkModes = true);

// Reports problems (each naming its point) as test failures: the first
// shown (EMUSHIFT_CRASH_SHOWN sets another number) in full, then how many
// there were in all.
void ReportProblems(std::vector<std::string> problems, size_t shown = 12);

// A next command as words: "/I then /O".
std::string NextName(const std::vector<std::string> &next);

#endif
