// Two runs of the real Linux program started at the same instant in one
// directory, for every pair of switches, many times over: each must act as
// it would alone, in one order or the other, or fail with status 2 having
// touched nothing; no text may be lost or mixed. The same where the file
// system cannot lock the directory for one run or for both.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <iostream>
#include <mutex>

#include "crash_table.h"
#include "dir_state.h"
#include "process.h"
#include "race.h"
#include "scenario.h"

namespace {

const std::string kProgram = EMUSHIFT_PROGRAM;
const char *const kSwitches[] = {"/I", "/IO", "/O", "/R", "/R-", "/D"};

// A directory the pair starts from.
struct Layout {
    std::string name;
    DirState state;
};

std::vector<Layout> Layouts() {
    DirEntry ef = FileEntry(FixtureBytes("exitinfo-ef.bbs"));
    std::string blocks = DropTexts(65536)[2].bytes;
    return {
        {"a fresh drop file",
         {{kDropName, FileEntry(FixtureBytes("ra3.def"))}, {"EXITINFO.BBS", ef}}},
        {"a lowered drop file and its save file",
         {{kDropName, FileEntry(FixtureBytes("ra1.def"))},
          {kSaveName, FileEntry(FixtureBytes("ra3.def"))},
          {"EXITINFO.BBS", ef}}},
        {"a marked drop file",
         {{kDropName, FileEntry(FixtureBytes("ra3-R.def"))}, {"EXITINFO.BBS", ef}}},
        {"a drop file of several blocks", {{kDropName, FileEntry(blocks)}, {"EXITINFO.BBS", ef}}},
    };
}

// A pair of switches on a starting directory, and how it may end.
struct Pair {
    size_t layout;
    std::string first, second;
    std::vector<RaceEnding> endings;
};

std::vector<std::string> Command(const std::string &arg) {
    return {kProgram, arg};
}

TEST(LinuxRaces, TwoRunsAtOnceEachActAsAloneOrTouchNothing) {
    Workspaces spaces("emushift-races");
    ASSERT_TRUE(spaces.ok());
    const char *set = getenv("EMUSHIFT_RACE_PAIRS");
    size_t wanted = set != nullptr ? (size_t)atol(set) : 1008;
    std::vector<Layout> layouts = Layouts();
    std::vector<Pair> kinds;
    for (size_t l = 0; l < layouts.size(); ++l)
        for (size_t a = 0; a < 6; ++a)
            for (size_t b = a; b < 6; ++b)
                kinds.push_back({l, kSwitches[a], kSwitches[b], {}});
    ParallelFor(kinds.size(), [&](size_t i, int worker) {
        Pair &p = kinds[i];
        p.endings =
            SerialEndings(layouts[p.layout].state, p.first, p.second, Command,
                          spaces.Dir(worker, "work"), spaces.Dir(worker, "scratch") + "/out.txt");
    });

    std::vector<std::string> problems;
    std::map<std::string, long> outcomes;
    std::mutex lock;
    ParallelFor(wanted, [&](size_t i, int worker) {
        const Pair &p = kinds[i % kinds.size()];
        RaceResult result = RunAtOnce(layouts[p.layout].state, p.first, p.second, Command,
                                      spaces.Dir(worker, "work"), spaces.Dir(worker, "scratch"));
        std::string differences, how = MatchEnding(p.endings, result, &differences);
        std::lock_guard<std::mutex> guard(lock);
        ++outcomes[how.empty() ? "neither alone nor kept out" : how];
        if (how.empty())
            problems.push_back(p.first + " and " + p.second + " at once on " +
                               layouts[p.layout].name + ": statuses " +
                               std::to_string(result.first) + ", " + std::to_string(result.second) +
                               "; the files left:\n" + Describe(result.files) +
                               "differ from each serial ending:\n" + differences);
    });
    std::cout << "races: " << wanted << " pairs of runs at once over " << kinds.size()
              << " pairs of switches and starting directories:";
    for (const auto &outcome : outcomes)
        std::cout << " " << outcome.second << " " << outcome.first << ";";
    std::cout << "\n";
    ReportProblems(problems);
}

// A directory the file system cannot lock (flock failing with ENOLCK, as on
// an NFS mount without its lock daemon) keeps out the run it refused: that
// run ends with status 2, touching nothing, whether the other
// run of the pair could lock it or was refused too.
TEST(LinuxRaces, ALockThatCannotBeTakenIsNoFreeRun) {
    std::string why, strace = StracePath(&why);
    if (strace.empty()) GTEST_SKIP() << why;
    Workspaces spaces("emushift-races-nolock");
    ASSERT_TRUE(spaces.ok());
    CommandFor refused = [&strace](const std::string &arg) {
        return std::vector<std::string>{strace,
                                        "-qq",
                                        "-o",
                                        "/dev/null",
                                        "--seccomp-bpf",
                                        "-e",
                                        "trace=flock",
                                        "-e",
                                        "inject=flock:error=ENOLCK",
                                        kProgram,
                                        arg};
    };
    std::vector<Layout> layouts = Layouts();
    std::vector<Pair> kinds;
    for (size_t l = 0; l < layouts.size(); ++l)
        for (size_t a = 0; a < 6; ++a)
            for (size_t b = 0; b < 6; ++b)
                kinds.push_back({l, kSwitches[a], kSwitches[b], {}});
    ParallelFor(kinds.size(), [&](size_t i, int worker) {
        Pair &p = kinds[i];
        p.endings =
            SerialEndings(layouts[p.layout].state, p.first, p.second, Command,
                          spaces.Dir(worker, "work"), spaces.Dir(worker, "scratch") + "/out.txt");
        std::string work = spaces.Dir(worker, "work");
        EmptyDir(work);
        LayOutDir(work, layouts[p.layout].state);
        p.endings.push_back({"both kept out", 2, 2, ReadDir(work)});
        EmptyDir(work);
    });
    std::vector<std::string> problems;
    std::map<std::string, long> outcomes;
    std::mutex lock;
    // The first run of each pair is refused its lock; the second is too in
    // every other round.
    ParallelFor(kinds.size() * 2, [&](size_t i, int worker) {
        const Pair &p = kinds[i / 2];
        bool both = i % 2 == 1;
        RaceResult result = RunAtOnce(layouts[p.layout].state, p.first, p.second, refused,
                                      spaces.Dir(worker, "work"), spaces.Dir(worker, "scratch"),
                                      both ? refused : CommandFor(Command));
        std::string differences, how = MatchEnding(p.endings, result, &differences);
        std::string problem;
        if (result.first != 2 || (both && result.second != 2))
            problem += "a run refused its lock did not end with status 2\n";
        if (how.empty())
            problem += "the files left:\n" + Describe(result.files) +
                       "differ from each serial ending:\n" + differences;
        std::lock_guard<std::mutex> guard(lock);
        ++outcomes[how.empty() ? "neither alone nor kept out" : how];
        if (!problem.empty())
            problems.push_back(p.first + " (refused its lock) and " + p.second +
                               (both ? " (refused its lock too)" : "") + " at once on " +
                               layouts[p.layout].name + ": statuses " +
                               std::to_string(result.first) + ", " + std::to_string(result.second) +
                               "\n" + problem);
    });
    std::cout << "races with the lock refused: " << kinds.size() * 2 << " pairs:";
    for (const auto &outcome : outcomes)
        std::cout << " " << outcome.second << " " << outcome.first << ";";
    std::cout << "\n";
    ReportProblems(problems);
}

} // namespace
