// Two runs started at the same instant in one directory, and the endings
// they may have: each acts as it would alone, in one order or the other, or
// fails with status 2 having touched nothing.
#ifndef EMUSHIFT_TESTS_CRASH_RACE_H
#define EMUSHIFT_TESTS_CRASH_RACE_H

#include <functional>
#include <string>
#include <vector>

#include "dir_state.h"

// The command line that runs the program with one switch.
using CommandFor = std::function<std::vector<std::string>(const std::string &arg)>;

// One way a pair may end: the two statuses and the files.
struct RaceEnding {
    std::string how;
    int first = -1, second = -1;
    DirState files;
};

// The endings a pair a, b may have from state: a then b, b then a, a alone
// (b kept out with status 2) and b alone; each found by running it in dir,
// output being a scratch file outside dir.
std::vector<RaceEnding> SerialEndings(const DirState &state, const std::string &a,
                                      const std::string &b, const CommandFor &command,
                                      const std::string &dir, const std::string &output);

// What a pair run at once left.
struct RaceResult {
    int first = -1, second = -1;
    DirState files;
};

// Lays state out in dir and starts a and b at once there (both held at a
// gate, then let go together); scratch holds their output. b runs through
// commandB where given, else through command.
RaceResult RunAtOnce(const DirState &state, const std::string &a, const std::string &b,
                     const CommandFor &command, const std::string &dir, const std::string &scratch,
                     const CommandFor &commandB = nullptr);

// The state with only names and bytes (and links) left to compare, for a
// host whose permission bits and times are not the point.
DirState NamesAndBytes(DirState state);

// The ending result matches ("one after the other" or "one kept out with
// status 2"), or "" with *differences saying how it differs from each.
std::string MatchEnding(const std::vector<RaceEnding> &endings, const RaceResult &result,
                        std::string *differences);

#endif
