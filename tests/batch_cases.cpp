// The batch lines of a case, the errorlevels and screen dump read back, and
// the comparison of a case's results, shared by the DOSBox and Wine runners.
#include "batch_cases.h"

#include <ctype.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

// Turns scenarios into DOS batch text, runs an emulator under a time limit, and judges what each
// case left in its directory. CaseCommand and StatusLines make batch lines that WriteBatch can put
// on disk, and RunWithDeadline starts a process through StartInGroup. Afterwards FinishedCaseDir
// finds the cases that reached their screen dump, and CaseResultProblems and ReadScreenDump read
// their files. The names in this list also stand in the batch text and in the readers, so they
// have to change together.
const std::vector<std::string> kBatchFiles = {"STDOUT.TXT", "STATUS.TXT", "SCREEN.BIN"};

bool WriteBatch(const std::string &path, const std::string &batch) {
    std::string dos;
    for (char c : batch) {
        // The CR goes in before every LF without a look at what precedes it, so batch must arrive
        // with bare LFs: "A\r\n" would become "A\r\r\n".
        if (c == '\n') dos += '\r';
        dos += c;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << dos;
    return out.good();
}

double Now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int StartInGroup(std::vector<std::string> argv,
                 const std::vector<std::pair<std::string, std::string>> &env, int out,
                 const std::string &logPath) {
    // The pointers aim into argv, which is this function's own copy and outlives the execv; the
    // list must end in a null pointer.
    std::vector<char *> args;
    for (std::string &arg : argv)
        args.push_back(&arg[0]);
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // The setting survives execv, so the kernel kills the program even when the parent dies
        // without a chance to clean up.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_RDONLY);
        if (log >= 0) dup2(log, 2);
        // When both streams go to the log they share one open file and so one offset; neither
        // overwrites the other's text.
        if (out >= 0)
            dup2(out, 1);
        else if (log >= 0)
            dup2(log, 1);
        if (none >= 0) dup2(none, 0);
        for (const auto &variable : env)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and the buffered output
        // copied from the parent, and RunWithDeadline then reports a finished run with exit code
        // 127.
        _exit(127);
    }
    // Set here too, so the group exists whichever process runs first.
    if (pid > 0) setpgid(pid, pid);
    return pid;
}

DeadlineRun RunWithDeadline(std::vector<std::string> argv,
                            const std::vector<std::pair<std::string, std::string>> &env,
                            const std::string &logPath, double timeoutSeconds) {
    DeadlineRun run;
    const double start = Now();
    pid_t pid = StartInGroup(argv, env, -1, logPath);
    if (pid < 0) return run;
    run.started = true;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A death by signal ends the loop here too, but leaves finished false and exitCode -1.
            run.finished = WIFEXITED(status);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (Now() - start > timeoutSeconds) {
            // The negative number addresses the whole group, whose id StartInGroup made equal to
            // pid, so processes the program started in it die as well. The wait after it reaps the
            // child.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    run.seconds = Now() - start;
    return run;
}

std::string CaseCommand(const Scenario &s, const std::string &program, std::string *problem) {
    std::string command = program;
    for (const std::string &arg : s.args) {
        if (arg.find_first_of("<>|") != std::string::npos) {
            *problem = "argument " + arg + " cannot be passed in a batch file";
            return "";
        }
        command += ' ';
        // A batch file reads % as the start of a variable.
        for (char c : arg)
            command += c == '%' ? std::string("%%") : std::string(1, c);
    }
    if (s.Setting("stdout") != "console") command += " >STDOUT.TXT";
    return command;
}

std::string StatusLines() {
    std::string lines;
    // IF ERRORLEVEL n holds for every status from n up: status 2 writes 0, 1 and 2, and status 9
    // writes 0 to 6. The space before >> keeps the digit from being read as a handle number.
    for (int level = 0; level <= kTopLevel; ++level)
        lines += "IF ERRORLEVEL " + std::to_string(level) + " ECHO " + std::to_string(level) +
                 " >>STATUS.TXT\n";
    return lines;
}

int StatusFromLevels(const std::string &text) {
    int highest = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Other lines are passed over, and atoi stops at the space and CR after the number, so "2
        // \r" counts as 2.
        if (!line.empty() && isdigit((unsigned char)line[0]))
            highest = std::max(highest, atoi(line.c_str()));
        at = end + 1;
    }
    return highest;
}

std::string FinishedCaseDir(const BatchCases &cases, const std::string &key, std::string *why) {
    auto problem = cases.problem.find(key);
    auto found = cases.dirOf.find(key);
    // A recorded problem comes first, so it is reported even when the case also has a directory.
    if (problem != cases.problem.end())
        *why = problem->second;
    else if (found == cases.dirOf.end())
        *why = "the session did not lay out this case";
    else if (!std::filesystem::exists(found->second + "/SCREEN.BIN"))
        *why = "the session never finished this case (" + found->second + ")";
    else
        return found->second;
    return "";
}

std::string CaseResultProblems(const Scenario &s, const std::string &dir, bool checkTimes,
                               const std::vector<std::string> &alsoLeft) {
    std::string problems;
    int status = StatusFromLevels(ReadFileBytes(dir + "/STATUS.TXT"));
    // Levels stop at kTopLevel, so a scenario's expected status can match only up to that value.
    if (status != s.status)
        problems += "status " + std::to_string(status) + ", want " + std::to_string(s.status) +
                    " (" + std::to_string(kTopLevel) + " stands for " + std::to_string(kTopLevel) +
                    " or more, -1 for none)\n";
    if (s.Setting("stdout") != "console") {
        std::string have = ReadFileBytes(dir + "/STDOUT.TXT");
        if (have != s.stdoutBytes)
            problems += "standard output \"" + Escape(have) + "\", want \"" +
                        Escape(s.stdoutBytes) + "\"\n";
    }
    std::vector<std::string> ignore = kBatchFiles;
    ignore.insert(ignore.end(), alsoLeft.begin(), alsoLeft.end());
    return problems + CompareFiles(s, dir, ignore, checkTimes);
}

bool ReadScreenDump(const std::string &path, ScreenCapture *screen) {
    std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 4) return false;
    screen->rows = (unsigned char)bytes[0];
    screen->cols = (unsigned char)bytes[1];
    screen->cursorRow = (unsigned char)bytes[2];
    screen->cursorCol = (unsigned char)bytes[3];
    size_t cells = (size_t)screen->rows * (size_t)screen->cols;
    // The size must fit exactly: 25 rows of 80 columns need 4 + 2 * 2000 = 4004 bytes. On a
    // mismatch the sizes and cursor in *screen are already overwritten, so callers must not use it
    // after false.
    if (bytes.size() != 4 + 2 * cells) return false;
    screen->chars.resize(cells);
    screen->attrs.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        screen->chars[i] = (unsigned char)bytes[4 + 2 * i];
        screen->attrs[i] = (unsigned char)bytes[5 + 2 * i];
    }
    return true;
}

std::string WithoutRow(const std::string &text, int row) {
    std::string number = (row < 10 ? "0" : "") + std::to_string(row);
    std::string rowLabel = "row  " + number + " |", attrLabel = "attr " + number + " |";
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        // rfind from position 0 matches only at the start of the line, so the same label inside
        // the screen's own text does not drop a row.
        if (line.rfind(rowLabel, 0) != 0 && line.rfind(attrLabel, 0) != 0) kept += line;
        at = end;
    }
    return kept;
}

ScratchDir::ScratchDir(const std::string &prefix, const char *keep) : keep_(keep) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp fills in the X's in place. If it fails path_ stays empty, which the destructor
    // checks before removing anything.
    if (mkdtemp(&name[0]) != 0) path_ = name;
}

ScratchDir::~ScratchDir() {
    // The variable is read only now, through the pointer given to the constructor, so that string
    // must outlive the object. The error code keeps remove_all from throwing out of a destructor.
    const char *keep = getenv(keep_);
    std::error_code ignored;
    if (!path_.empty() && !(keep != 0 && std::string(keep) == "1"))
        std::filesystem::remove_all(path_, ignored);
}
