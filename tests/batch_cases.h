// The scenario table as a batch file for the runners that start a real
// command interpreter (DOSBox's COMMAND.COM, cmd.exe under Wine): each case
// runs in a directory of its own, and what it leaves there is read back
// (the errorlevels the batch wrote, the screen dump) and checked.
#ifndef EMUSHIFT_TESTS_BATCH_CASES_H
#define EMUSHIFT_TESTS_BATCH_CASES_H

#include <map>
#include <string>
#include <vector>

#include "scenario.h"

// Files the batch itself leaves in a case's directory.
extern const std::vector<std::string> kBatchFiles;

// Writes batch to path as the command interpreters read it, each LF as
// CR LF; false when the file cannot be written.
bool WriteBatch(const std::string &path, const std::string &batch);

// Seconds on the monotonic clock, for the runners' deadlines.
double Now();

// How a run of an emulator under RunWithDeadline ended.
struct DeadlineRun {
    bool started = false;  // the process was forked
    bool finished = false; // it exited by itself within the time limit
    int exitCode = -1;     // its exit status when it finished
    double seconds = 0;    // how long it ran
};

// Starts argv (argv[0] a path) in a process group of its own, standard
// input from /dev/null, standard error into logPath, standard output into
// the descriptor out (into logPath when out is -1), with the variables env
// (name, value) set; the process goes when the test process does, however
// it ends. Its pid, or -1 when it cannot be forked.
int StartInGroup(std::vector<std::string> argv,
                 const std::vector<std::pair<std::string, std::string>> &env, int out,
                 const std::string &logPath);

// Runs argv as StartInGroup does, its standard output into logPath; the
// group is killed once timeoutSeconds pass.
DeadlineRun RunWithDeadline(std::vector<std::string> argv,
                            const std::vector<std::pair<std::string, std::string>> &env,
                            const std::string &logPath, double timeoutSeconds);

// The highest errorlevel the batch tests; a status shown as this one may
// be any status from it up.
enum { kTopLevel = 6 };

// The batch line that runs program with the case's arguments, standard
// output redirected to STDOUT.TXT unless the case has it on the console.
// Fills problem and returns "" when an argument cannot pass through a batch
// line.
std::string CaseCommand(const Scenario &s, const std::string &program, std::string *problem);

// The lines that write every errorlevel that is true to STATUS.TXT, one a
// line; nothing else, so the screen stays as the program left it.
std::string StatusLines();

// The status the lines of StatusLines wrote: the highest level, -1 for none.
int StatusFromLevels(const std::string &text);

// What a batch session keeps of its cases, under the key each runner gives
// a case.
struct BatchCases {
    std::map<std::string, std::string> dirOf;   // key, the case's directory
    std::map<std::string, std::string> problem; // key, why the case was not run
};

// The directory of the case under key once the batch got as far as its
// screen dump; otherwise "" with *why saying what happened instead.
std::string FinishedCaseDir(const BatchCases &cases, const std::string &key, std::string *why);

// What differs between the case's expected status, standard output and
// files and what the batch left in dir; "" when they agree. With checkTimes
// a drop file that was laid out must keep its date and time. The files
// named in alsoLeft are the runner's own, as those of kBatchFiles are.
std::string CaseResultProblems(const Scenario &s, const std::string &dir, bool checkTimes,
                               const std::vector<std::string> &alsoLeft = {});

// Reads SCREEN.BIN as the dump programs write it: rows, columns, cursor row
// and column (one byte each), then character and attribute of every cell.
// False when it is not whole.
bool ReadScreenDump(const std::string &path, ScreenCapture *screen);

// The screen text of FormatScreen without the "row" and "attr" lines of row.
std::string WithoutRow(const std::string &text, int row);

// A scratch directory under /tmp named from prefix that goes away at the end,
// unless the environment variable keep is 1, which keeps it for a look.
class ScratchDir {
  public:
    ScratchDir(const std::string &prefix, const char *keep);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const {
        return path_;
    }

  private:
    std::string path_;
    const char *keep_;
};

#endif
