// Serial endings of a pair, and a pair started at once through a pipe gate.
#include "race.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "process.h"

// Runs args in turn from state in dir; their statuses go to *statuses.
static DirState RunInTurn(const DirState &state, const std::vector<std::string> &args,
                          const CommandFor &command, const std::string &dir,
                          const std::string &output, std::vector<int> *statuses) {
    // Clearing before as well as after means files an earlier run left in dir cannot mix with the
    // laid-out state.
    EmptyDir(dir);
    LayOutDir(dir, state);
    // Each run starts on the files the one before it left. They share one output file, since only
    // the statuses are kept.
    for (const std::string &arg : args)
        statuses->push_back(RunProcess(command(arg), dir, output).status);
    DirState files = ReadDir(dir);
    EmptyDir(dir);
    return files;
}

std::vector<RaceEnding> SerialEndings(const DirState &state, const std::string &a,
                                      const std::string &b, const CommandFor &command,
                                      const std::string &dir, const std::string &output) {
    std::vector<RaceEnding> endings;
    std::vector<int> s;
    DirState files = RunInTurn(state, {a, b}, command, dir, output, &s);
    endings.push_back({a + " first", s[0], s[1], files});
    s.clear();
    files = RunInTurn(state, {b, a}, command, dir, output, &s);
    // The statuses stand in run order, so s[0] is b's here; swapping them keeps first for a and
    // second for b.
    endings.push_back({b + " first", s[1], s[0], files});
    s.clear();
    files = RunInTurn(state, {a}, command, dir, output, &s);
    // Only a runs; the 2 for b is filled in, not measured.
    endings.push_back({b + " kept out", s[0], 2, files});
    s.clear();
    files = RunInTurn(state, {b}, command, dir, output, &s);
    endings.push_back({a + " kept out", 2, s[0], files});
    return endings;
}

RaceResult RunAtOnce(const DirState &state, const std::string &a, const std::string &b,
                     const CommandFor &command, const std::string &dir, const std::string &scratch,
                     const CommandFor &commandB) {
    RaceResult result;
    EmptyDir(dir);
    LayOutDir(dir, state);
    int gate[2];
    // Close-on-exec keeps both pipe ends out of the programs under test. On failure both statuses
    // stay -1 and no process is started.
    if (pipe2(gate, O_CLOEXEC) != 0) return result;
    ProcessOptions options;
    options.gate = gate[0];
    pid_t first = StartProcess(command(a), dir, scratch + "/first.txt", options);
    pid_t second =
        StartProcess((commandB ? commandB : command)(b), dir, scratch + "/second.txt", options);
    // Both wait at the gate; one write lets both go.
    if (write(gate[1], "go", 2) != 2) perror("gate");
    // The two bytes are already in the pipe, one for each child's single-byte read, so closing the
    // parent's ends cannot strand either.
    close(gate[0]);
    close(gate[1]);
    result.first = FinishProcess(first, scratch + "/first.txt").status;
    result.second = FinishProcess(second, scratch + "/second.txt").status;
    // Read only once both runs have been waited for, so no half-done state is compared.
    result.files = ReadDir(dir);
    EmptyDir(dir);
    return result;
}

DirState NamesAndBytes(DirState state) {
    for (auto &named : state) {
        named.second.mode = 0;
        named.second.uid = 0;
        named.second.gid = 0;
        named.second.mtime = 0;
    }
    return state;
}

// The order of endings matters: the first two must be the serial ones, and any from index 2 on
// counts as kept out. The first match wins, so an ending fitting both kinds is reported as serial.
// *differences also gathers the misses before a match, so it is meaningful only when "" is
// returned.
std::string MatchEnding(const std::vector<RaceEnding> &endings, const RaceResult &result,
                        std::string *differences) {
    for (size_t k = 0; k < endings.size(); ++k) {
        const RaceEnding &e = endings[k];
        std::string difference = DirDifference(e.files, result.files);
        if (e.first == result.first && e.second == result.second && difference.empty())
            return k < 2 ? "one after the other" : "one kept out with status 2";
        *differences += "as " + e.how + " (statuses " + std::to_string(e.first) + ", " +
                        std::to_string(e.second) + "):\n" + difference;
    }
    return "";
}
