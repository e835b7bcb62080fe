// Every file step of every rewriting switch interrupted on the test
// platform, as a kill leaves a run (the process stops dead, its stream
// buffers lost) and as a power cut does (besides, every file written since
// it was last committed holds what it held then), with the host swapping new
// texts in and with the host copying them in place as DOS must; after each,
// the natural next commands must find the text whole and end as they end
// after the run whole or without it.
#include <gtest/gtest.h>

#include <iostream>
#include <numeric>

#include "crash_table.h"
#include "dir_state.h"
#include "program_runner.h"

namespace {

struct PlatformCase {
    CrashCase c;
    bool swapUnable;
    CrashOracle oracle;
    int steps = 0; // file steps of the crashed run made whole
};

std::vector<PlatformCase> PlatformCases() {
    std::vector<PlatformCase> cases;
    for (const DropText &text : DropTexts(512))
        for (const CrashSwitch &run : CrashSwitches())
            for (bool swapUnable : {false, true}) {
                PlatformCase p;
                p.c = MakeCrashCase(run.name + " on " + text.name +
                                        (swapUnable ? ", copied in place" : ", swapped in"),
                                    text, run);
                p.swapUnable = swapUnable;
                cases.push_back(p);
            }
    return cases;
}

TestHostSettings Host(bool swapUnable) {
    TestHostSettings host;
    host.swapUnable = swapUnable;
    return host;
}

TEST(CrashTable, NoStopAtAnyFileStepLosesTheText) {
    Workspaces spaces("emushift-crash-table");
    ASSERT_TRUE(spaces.ok());
    std::vector<PlatformCase> cases = PlatformCases();
    auto runner = [&](bool swapUnable) -> RunSwitch {
        return [&spaces, swapUnable](const std::string &arg, const std::string &dir, int worker) {
            return RunProgramIn({arg}, Host(swapUnable), dir, spaces.Dir(worker, "scratch")).status;
        };
    };

    // The runs whole, and how many steps the crashed one makes.
    std::vector<std::string> problems;
    std::mutex lock;
    ParallelFor(cases.size(), [&](size_t i, int worker) {
        PlatformCase &p = cases[i];
        std::string work = spaces.Dir(worker, "work");
        p.oracle = MakeOracle(p.c, runner(p.swapUnable), work, worker);
        EmptyDir(work);
        LayOutDir(work, p.oracle.before);
        RunResult whole = RunProgramIn({p.c.run.crashed}, Host(p.swapUnable), work,
                                       spaces.Dir(worker, "scratch"));
        p.steps = std::accumulate(whole.steps.begin(), whole.steps.end(), 0);
        EmptyDir(work);
        std::lock_guard<std::mutex> guard(lock);
        if (!p.oracle.problem.empty()) problems.push_back(p.c.name + ":\n" + p.oracle.problem);
    });

    // Every point: a case, a step to stop before, a kill or a power cut.
    struct Point {
        size_t c;
        int step;
        bool powerCut;
    };
    std::vector<Point> points;
    for (size_t i = 0; i < cases.size(); ++i)
        for (int step = 1; step <= cases[i].steps; ++step)
            for (bool powerCut : {false, true})
                points.push_back({i, step, powerCut});

    std::atomic<long> nextRuns(0);
    ParallelFor(points.size(), [&](size_t i, int worker) {
        const Point &point = points[i];
        const PlatformCase &p = cases[point.c];
        std::string work = spaces.Dir(worker, "work");
        EmptyDir(work);
        LayOutDir(work, p.oracle.before);
        TestHostSettings host = Host(p.swapUnable);
        host.crashCountdown = point.step;
        host.crashPowerCut = point.powerCut;
        RunResult crashed =
            RunProgramIn({p.c.run.crashed}, host, work, spaces.Dir(worker, "scratch"));
        DirState left = ReadDir(work);
        std::string where = p.c.name + (point.powerCut ? ", power cut" : ", killed") +
                            " before step " + std::to_string(point.step) + " of " +
                            std::to_string(p.steps);
        std::string problem;
        if (crashed.status != kCrashStatus)
            problem =
                "the run did not stop there (status " + std::to_string(crashed.status) + ")\n";
        long runs = 0;
        problem += JudgeLeft(p.c, p.oracle, left, runner(p.swapUnable), spaces.Dir(worker, "spare"),
                             worker, &runs);
        nextRuns += runs;
        if (problem.empty()) return;
        std::lock_guard<std::mutex> guard(lock);
        problems.push_back(where + ":\n" + problem + "the stopped run left:\n" + Describe(left));
    });

    std::cout << "crash table: " << cases.size() << " cases, " << points.size() / 2
              << " file steps each stopped by a kill and by a power cut = " << points.size()
              << " stop points, x their next commands = " << nextRuns.load() << " next runs; "
              << problems.size() << " points lost or mixed text\n";
    ReportProblems(problems);
}

} // namespace
