// Every file step of every rewriting switch interrupted on the test
// platform, as a kill leaves a run (the process stops dead, its stream
// buffers lost) and as a power cut does (besides, every file written since
// it was last committed holds what it held then), and made to fail in turn,
// with the host swapping new texts in and with the host copying them in
// place as DOS must; after each, the natural next commands must find the
// text whole and end as they end after the run whole or without it.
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
};

std::vector<PlatformCase> PlatformCases() {
    std::vector<PlatformCase> cases;
    for (const DropText &text : DropTexts(512))
        for (const CrashSwitch &run : CrashSwitches())
            for (bool swapUnable : {false, true})
                cases.push_back(
                    {MakeCrashCase(run.name + " on " + text.name +
                                       (swapUnable ? ", copied in place" : ", swapped in"),
                                   text, run),
                     swapUnable});
    return cases;
}

TestHostSettings Host(bool swapUnable) {
    TestHostSettings host;
    host.swapUnable = swapUnable;
    return host;
}

// Every step of the case's crashed run, stopped by a kill and by a power cut.
WorkReport CrashCaseAtEveryStep(const PlatformCase &p, const Workspaces &spaces, int worker) {
    WorkReport report;
    std::string work = spaces.Dir(worker, "work"), scratch = spaces.Dir(worker, "scratch");
    RunSwitch run = [&](const std::string &arg, const std::string &dir, int) {
        return RunProgramIn({arg}, Host(p.swapUnable), dir, scratch).status;
    };
    CrashOracle oracle = MakeOracle(p.c, run, work, worker);
    JudgeCache judged;
    if (!oracle.problem.empty()) report.problems.push_back(p.c.name + ":\n" + oracle.problem);
    LayOutDir(work, oracle.before);
    RunResult whole = RunProgramIn({p.c.run.crashed}, Host(p.swapUnable), work, scratch);
    int steps = std::accumulate(whole.steps.begin(), whole.steps.end(), 0);
    for (int step = 1; step <= steps; ++step)
        for (bool powerCut : {false, true}) {
            ++report.points;
            report.checks += (long)p.c.run.nexts.size();
            EmptyDir(work);
            LayOutDir(work, oracle.before);
            TestHostSettings host = Host(p.swapUnable);
            host.crashCountdown = step;
            host.crashPowerCut = powerCut;
            RunResult crashed = RunProgramIn({p.c.run.crashed}, host, work, scratch);
            DirState left = ReadDir(work);
            std::string problem;
            if (crashed.status != kCrashStatus)
                problem =
                    "the run did not stop there (status " + std::to_string(crashed.status) + ")\n";
            problem += JudgeLeft(p.c, oracle, left, run, spaces.Dir(worker, "spare"), worker,
                                 &report.runs, true, &judged);
            if (!problem.empty())
                report.problems.push_back(p.c.name + (powerCut ? ", power cut" : ", killed") +
                                          " before step " + std::to_string(step) + " of " +
                                          std::to_string(steps) + ":\n" + problem +
                                          "the stopped run left:\n" + Describe(left));
        }
    EmptyDir(work);
    report.states = judged.size();
    return report;
}

// Every step of the case's run failing in turn, one kind at a time: the run
// ends as it ends whole or with status 2, and the text is kept all the same.
WorkReport FailCaseAtEveryStep(const PlatformCase &p, const Workspaces &spaces, int worker) {
    static const char *const kKinds[kFileSteps] = {"open",   "read",   "write",  "close", "delete",
                                                   "rename", "search", "commit", "swap"};
    WorkReport report;
    std::string work = spaces.Dir(worker, "work"), scratch = spaces.Dir(worker, "scratch");
    RunSwitch run = [&](const std::string &arg, const std::string &dir, int) {
        return RunProgramIn({arg}, Host(p.swapUnable), dir, scratch).status;
    };
    CrashOracle oracle = MakeOracle(p.c, run, work, worker);
    if (!oracle.problem.empty()) report.problems.push_back(p.c.name + ":\n" + oracle.problem);
    JudgeCache judged;
    LayOutDir(work, oracle.before);
    RunResult whole = RunProgramIn({p.c.run.crashed}, Host(p.swapUnable), work, scratch);
    for (int kind = 0; kind < kFileSteps && kind < (int)whole.steps.size(); ++kind)
        for (int n = 1; n <= whole.steps[(size_t)kind]; ++n) {
            ++report.points;
            report.checks += (long)p.c.run.nexts.size();
            EmptyDir(work);
            LayOutDir(work, oracle.before);
            TestHostSettings host = Host(p.swapUnable);
            host.faultSteps = 1u << kind;
            host.faultCountdown = n;
            RunResult failed = RunProgramIn({p.c.run.crashed}, host, work, scratch);
            DirState left = ReadDir(work);
            std::string problem;
            if (failed.status != whole.status && failed.status != 2)
                problem = "status " + std::to_string(failed.status) + ", want " +
                          std::to_string(whole.status) + " or 2\n";
            problem += JudgeLeft(p.c, oracle, left, run, spaces.Dir(worker, "spare"), worker,
                                 &report.runs, true, &judged);
            if (!problem.empty())
                report.problems.push_back(p.c.name + ", " + kKinds[kind] + " " + std::to_string(n) +
                                          " of " + std::to_string(whole.steps[(size_t)kind]) +
                                          " failing:\n" + problem + "the run left:\n" +
                                          Describe(left));
        }
    EmptyDir(work);
    report.states = judged.size();
    return report;
}

// The reports of every case added up, their problems in order.
static WorkReport Totals(const std::vector<WorkReport> &reports) {
    WorkReport all;
    for (const WorkReport &r : reports) {
        all.points += r.points;
        all.checks += r.checks;
        all.runs += r.runs;
        all.states += r.states;
        all.problems.insert(all.problems.end(), r.problems.begin(), r.problems.end());
    }
    return all;
}

TEST(FaultTable, EveryFailedFileStepEndsWholeOrWithStatus2AndKeepsTheText) {
    Workspaces spaces("emushift-fault-table");
    ASSERT_TRUE(spaces.ok());
    std::vector<PlatformCase> cases = PlatformCases();
    std::vector<WorkReport> reports = ParallelReports(cases.size(), [&](size_t i, int worker) {
        return FailCaseAtEveryStep(cases[i], spaces, worker);
    });
    WorkReport all = Totals(reports);
    const long points = all.points, checks = all.checks, runs = all.runs, states = all.states;
    const std::vector<std::string> &problems = all.problems;
    std::cout << "fault table: " << cases.size() << " cases, " << points << " failing steps x "
              << "their next commands = " << checks << " next commands judged (" << states
              << " different directories left, " << runs << " runs made); " << problems.size()
              << " points lost or mixed text\n";
    ReportProblems(problems);
}

TEST(CrashTable, NoStopAtAnyFileStepLosesTheText) {
    Workspaces spaces("emushift-crash-table");
    ASSERT_TRUE(spaces.ok());
    std::vector<PlatformCase> cases = PlatformCases();
    std::vector<WorkReport> reports = ParallelReports(cases.size(), [&](size_t i, int worker) {
        return CrashCaseAtEveryStep(cases[i], spaces, worker);
    });
    WorkReport all = Totals(reports);
    const long points = all.points, checks = all.checks, runs = all.runs, states = all.states;
    const std::vector<std::string> &problems = all.problems;
    std::cout << "crash table: " << cases.size() << " cases, " << points / 2
              << " file steps each stopped by a kill and by a power cut = " << points
              << " stop points x their next commands = " << checks << " next commands judged ("
              << states << " different directories left, " << runs << " runs made); "
              << problems.size() << " points lost or mixed text\n";
    ReportProblems(problems);
}

} // namespace
