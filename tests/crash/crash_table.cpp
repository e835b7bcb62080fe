// The crash tables' drop files, switches and judgement.
#include "crash_table.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>

#include "scenario.h"

// Supplies the drop files and switches of a crash test and judges the directory an interrupted run
// leaves. MakeCrashCase builds a starting directory, and MakeOracle runs the case whole to record
// the states before and after it and where each follow-up ends. JudgeLeft holds a leftover state
// against those records, with JudgeCache sparing a second judgement of an equal state. Both run
// switches through RunFrom, which empties dir, so workers running at the same time need separate
// directories.
const char kDropName[] = "DORINFO1.DEF";
const char kSaveName[] = "DORINFO1.$$$";
const char kWriteName[] = "DORINFO1.$$R";
const char kCopyName[] = "DORINFO1.$$C";

// Drops every CR, also one that no LF follows.
static std::string BareLf(const std::string &bytes) {
    std::string lf;
    for (char c : bytes)
        if (c != '\r') lf += c;
    return lf;
}

std::vector<DropText> DropTexts(size_t blockBytes) {
    std::string blocks = FixtureBytes("ra3.def");
    // Notes are added until the text fills at least three and a half blocks, 1792 bytes for blocks
    // of 512, so it spans several blocks and ends inside one. Their numbers make the blocks
    // differ, so a lost or repeated one shows in a comparison.
    for (int line = 1; blocks.size() < blockBytes * 7 / 2; ++line)
        blocks += "CALLER NOTE " + std::to_string(line) + " OF THE NODE LOG\r\n";
    return {
        {"small", FixtureBytes("ra3.def")},
        {"small-bare-lf", FixtureBytes("ra3-lf.def")},
        {"blocks", blocks},
        {"blocks-bare-lf", BareLf(blocks)},
        {"long-code-line", FixtureBytes("ra3-more.def")},
    };
}

std::vector<CrashSwitch> CrashSwitches() {
    // Each row gives a label, the switches run beforehand, the switch to be interrupted, and the
    // follow-up sequences. For "/O after /I", /I builds the state that /O is interrupted in; then
    // /O, /I, and /I with /O are each tried from the same leftovers.
    return {
        {"/I", {}, "/I", {{"/I"}, {"/O"}, {"/I", "/O"}}},
        {"/IO", {}, "/IO", {{"/IO"}, {"/O"}, {"/I", "/O"}}},
        {"/O after /I", {"/I"}, "/O", {{"/O"}, {"/I"}, {"/I", "/O"}}},
        {"/R", {}, "/R", {{"/R"}, {"/R-"}}},
        {"/R- after /R", {"/R"}, "/R-", {{"/R-"}, {"/R"}, {"/R", "/R-"}}},
    };
}

CrashCase MakeCrashCase(const std::string &name, const DropText &text, const CrashSwitch &run,
                        bool linked) {
    CrashCase c;
    c.name = name;
    c.run = run;
    c.start["EXITINFO.BBS"] = FileEntry(FixtureBytes("exitinfo-ef.bbs"));
    // With a link the text lives in NODE1.TXT and the drop name only points to it. textName
    // follows the text, so the judgement reads the real file; without a link it keeps its initial
    // value.
    if (linked) {
        c.textName = "NODE1.TXT";
        c.start[c.textName] = FileEntry(text.bytes);
        DirEntry link;
        link.symlink = true;
        link.bytes = c.textName;
        c.start[kDropName] = link;
    } else {
        c.start[kDropName] = FileEntry(text.bytes);
    }
    return c;
}

// The next caller's drop file: another name of the same length in the text.
static std::string NextCallerText(const std::string &text) {
    std::string next = text;
    size_t name = next.find("JANE");
    if (name != std::string::npos)
        next.replace(name, 4, "MARY");
    else
        next[0] = next[0] == 'X' ? 'Y' : 'X';
    return next;
}

// state with the next caller's drop file written over the case's text, as
// a BBS writes it: in place, through a symbolic link into the file it leads
// to, and into every name of that file.
static DirState WithNextCaller(const CrashCase &c, DirState state) {
    std::string name = c.textName;
    if (state.count(name) && !state.at(name).sameAs.empty()) name = state.at(name).sameAs;
    DirEntry entry = state.count(name) ? state.at(name) : c.start.at(c.textName);
    entry.bytes = NextCallerText(c.start.at(c.textName).bytes);
    entry.mtime = 0;
    state[name] = entry;
    if (c.textName != kDropName && !state.count(kDropName))
        state[kDropName] = c.start.at(kDropName);
    return state;
}

std::string NextName(const std::vector<std::string> &next) {
    std::string name;
    for (const std::string &arg : next)
        name += (name.empty() ? "" : " then ") + arg;
    return name;
}

// Lays state out in dir, emptied first, and runs the switches there; a run
// that ends with status 2 is noted in *problem.
static DirState RunFrom(const DirState &state, const std::vector<std::string> &args,
                        const RunSwitch &run, const std::string &dir, int worker,
                        std::string *problem, long *runs = nullptr) {
    EmptyDir(dir);
    LayOutDir(dir, state);
    for (const std::string &arg : args) {
        int status = run(arg, dir, worker);
        if (runs != nullptr) ++*runs;
        // Only the first such run is noted, and the remaining switches still run, so the returned
        // state is that of the whole sequence.
        if (status == 2 && problem->empty()) *problem = arg + " ended with status 2";
    }
    return ReadDir(dir);
}

// A work file left behind by a run that went through whole.
static std::string LeftoverWorkFiles(const DirState &state, const std::string &when) {
    std::string problem;
    // The save file is not listed, because a completed run may rightly leave one.
    for (const char *name : {kWriteName, kCopyName})
        if (state.count(name)) problem += when + " left " + name + "\n";
    return problem;
}

CrashOracle MakeOracle(const CrashCase &c, const RunSwitch &run, const std::string &dir,
                       int worker) {
    CrashOracle oracle;
    std::string problem;
    oracle.before = RunFrom(c.start, c.run.before, run, dir, worker, &problem);
    oracle.after = RunFrom(oracle.before, {c.run.crashed}, run, dir, worker, &problem);
    oracle.problem += LeftoverWorkFiles(oracle.after, c.run.crashed);
    for (const auto &next : c.run.nexts) {
        oracle.endAfter.push_back(RunFrom(oracle.after, next, run, dir, worker, &problem));
        oracle.endWithout.push_back(RunFrom(oracle.before, next, run, dir, worker, &problem));
        oracle.problem += LeftoverWorkFiles(oracle.endAfter.back(), NextName(next));
    }
    oracle.nextCaller = RunFrom(WithNextCaller(c, c.start), {"/I"}, run, dir, worker, &problem);
    if (!problem.empty()) oracle.problem += "a run whole: " + problem + "\n";
    EmptyDir(dir);
    return oracle;
}

// Every detail of state that a judgement looks at, as one string.
static std::string StateKey(const DirState &state) {
    std::string key;
    for (const auto &named : state) {
        const DirEntry &e = named.second;
        // File bytes may hold zeros themselves, so their length goes in front of them to show
        // where the next entry starts. The time is part of the key even when times are not
        // checked.
        key += named.first + '\0' + (e.symlink ? "l" : "f") + e.sameAs + '\0' +
               std::to_string(e.mode) + ' ' + std::to_string(e.uid) + ' ' + std::to_string(e.gid) +
               ' ' + std::to_string(e.mtime) + ' ' + std::to_string(e.bytes.size()) + '\0' +
               e.bytes;
    }
    return key;
}

// The key covers the directory state alone, not the case, oracle or checkTimes, so one cache may
// serve only judgements that share all three.
bool JudgeCache::Find(const DirState &state, std::string *problems) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = judged_.find(StateKey(state));
    if (found == judged_.end()) return false;
    *problems = found->second;
    return true;
}

// The lock is not held between Find and Keep, so two workers may judge an equal state at once; the
// later result replaces the earlier.
void JudgeCache::Keep(const DirState &state, const std::string &problems) {
    std::lock_guard<std::mutex> guard(lock_);
    judged_[StateKey(state)] = problems;
}

long JudgeCache::size() {
    std::lock_guard<std::mutex> guard(lock_);
    return (long)judged_.size();
}

std::string JudgeLeft(const CrashCase &c, const CrashOracle &oracle, const DirState &left,
                      const RunSwitch &run, const std::string &dir, int worker, long *runs,
                      bool checkTimes, JudgeCache *cache, bool checkModes) {
    std::string problems;
    if (cache != nullptr && cache->Find(left, &problems)) return problems;
    bool found = false, copied = false;
    std::string text = BytesOf(left, c.textName, &found);
    std::string waiting = BytesOf(left, kCopyName, &copied);
    std::string oldText = BytesOf(oracle.before, c.textName);
    std::string newText = BytesOf(oracle.after, c.textName);
    // The drop file holds its old or its new text whole, or the new text
    // waits whole for the next run to copy it in, with the record of the
    // text it goes over.
    if (!(found && (text == oldText || text == newText)) &&
        !(copied && waiting == PendingBytes(newText, oldText)))
        problems += "the drop file's text is neither old nor new, and no " +
                    std::string(kCopyName) + " holds the new one whole\n";
    // Where a save file is at stake, the original code is always somewhere.
    bool saving = oracle.before.count(kSaveName) || oracle.after.count(kSaveName);
    if (saving) {
        std::string original =
            oracle.before.count(kSaveName) ? BytesOf(oracle.before, kSaveName) : oldText;
        bool saved = false;
        std::string save = BytesOf(left, kSaveName, &saved);
        if (!(found && text == original) && !(saved && save == original))
            problems += "the original text is neither in the drop file nor in the save file\n";
    }
    // The drop file holds the caller's name: nothing made from it may be
    // readable by more users than it is.
    const DirEntry &drop = c.start.at(c.textName);
    for (const auto &named : left) {
        const DirEntry &e = named.second;
        if (e.symlink || !e.sameAs.empty() || !checkModes) continue;
        if ((e.mode & ~drop.mode) != 0 || e.uid != drop.uid || e.gid != drop.gid)
            problems += named.first + " is less private than the drop file  (mode " +
                        Octal(e.mode) + " owner " + std::to_string(e.uid) + ")\n";
    }
    for (size_t i = 0; i < c.run.nexts.size(); ++i) {
        const std::vector<std::string> &next = c.run.nexts[i];
        std::string failed;
        DirState end = RunFrom(left, next, run, dir, worker, &failed, runs);
        std::string asAfter = DirDifference(oracle.endAfter[i], end, checkTimes, checkModes);
        std::string asWithout = DirDifference(oracle.endWithout[i], end, checkTimes, checkModes);
        if (!failed.empty()) problems += "next " + NextName(next) + ": " + failed + "\n";
        if (!asAfter.empty() && !asWithout.empty())
            problems += "next " + NextName(next) + " ends neither as after the run whole:\n" +
                        asAfter + " nor as without it:\n" + asWithout + " it left:\n" +
                        Describe(end);
    }
    // Whatever the run left, the next caller's /I sees that caller's drop
    // file alone: no leftover acts on it.
    std::string failed;
    DirState next = RunFrom(WithNextCaller(c, left), {"/I"}, run, dir, worker, &failed, runs);
    std::string asFresh = DirDifference(oracle.nextCaller, next, false);
    if (!failed.empty() || !asFresh.empty())
        problems += "the next caller's /I " + failed + "ends not as on its own drop file alone:\n" +
                    asFresh + " it left:\n" + Describe(next);
    EmptyDir(dir);
    if (cache != nullptr) cache->Keep(left, problems);
    return problems;
}

void ReportProblems(std::vector<std::string> problems, size_t shown) {
    // The variable overrides the caller's limit. Text that is not a number gives 0, which leaves
    // only the total below.
    if (const char *set = getenv("EMUSHIFT_CRASH_SHOWN")) shown = (size_t)atol(set);
    // Sorting makes the points shown independent of the order in which they were collected.
    std::sort(problems.begin(), problems.end());
    for (size_t i = 0; i < problems.size() && i < shown; ++i)
        ADD_FAILURE() << problems[i];
    if (problems.size() > shown)
        ADD_FAILURE() << problems.size() << " points failed in all; the first " << shown
                      << " are above";
}
