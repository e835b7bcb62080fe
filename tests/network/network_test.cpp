// The network lane: the real Linux program in node directories on network
// shares, through FUSE clients of real servers started for the lane on
// 127.0.0.1 (share_lane.h): sshfs against a private sshd, smbnetfs against
// a private smbd. On each share the door batches give the text back byte
// for byte with the drop file's time and leave nothing behind; a kill at
// every system call of every rewrite, followed by the natural next
// commands, loses and leaves nothing; and a kill between /I's save file
// and its rename (where sshfs shows one file's two names as two files) is
// put right by /O.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <set>

#include "crash_table.h"
#include "dir_state.h"
#include "process.h"
#include "scenario.h"
#include "share_lane.h"
#include "strace_table.h"

namespace {

const std::string kProgram = EMUSHIFT_PROGRAM;
ShareLane lane;

const Share &ShareNamed(const std::string &name) {
    return name == "sshfs" ? lane.sshfs() : lane.smbnetfs();
}

class NetworkShare : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        const Share &share = ShareNamed(GetParam());
        if (!share.why.empty()) GTEST_SKIP() << GetParam() << ": " << share.why;
        share_ = &share;
    }

    // A fresh directory of the share, as the mount and as the server has it.
    std::string Fresh(const std::string &name, std::string *server) {
        std::string dir = share_->mount + "/" + name;
        EXPECT_EQ(0, mkdir(dir.c_str(), 0755)) << dir;
        *server = share_->server + "/" + name;
        return dir;
    }

    const Share *share_ = nullptr;
};

// The names in a directory.
std::set<std::string> Names(const std::string &dir) {
    std::set<std::string> names;
    DIR *listing = opendir(dir.c_str());
    while (struct dirent *entry = listing != nullptr ? readdir(listing) : nullptr)
        if (entry->d_name[0] != '.') names.insert(entry->d_name);
    if (listing != nullptr) closedir(listing);
    return names;
}

long long ServerTime(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
}

// The door batches, round after round in a fresh node directory each:
// /I, the door, /O; /R, the door, /R-. The door reads the drop file. The
// server must hold the text as it was, with its time, after each batch,
// and the drop file its time after every rewrite; nothing else is left.
TEST_P(NetworkShare, DoorBatchesGiveTheTextBackWithItsTime) {
    const std::string ra3 = FixtureBytes("ra3.def");
    for (int round = 0; round < 20; ++round) {
        bool marker = round % 2 == 1;
        SCOPED_TRACE((marker ? "/R batch, round " : "/I batch, round ") + std::to_string(round));
        std::string server, dir = Fresh("batch" + std::to_string(round), &server);
        DirState start = {{kDropName, FileEntry(ra3)}};
        if (marker) start["EXITINFO.BBS"] = FileEntry(FixtureBytes("exitinfo-ef.bbs"));
        LayOutDir(dir, start);
        std::string scratch = share_->server + "/out" + std::to_string(round) + ".txt";
        const std::vector<std::pair<std::string, int>> steps =
            marker ? std::vector<std::pair<std::string, int>>{{"/R", 3}, {"door", 0}, {"/R-", 3}}
                   : std::vector<std::pair<std::string, int>>{{"/I", 0}, {"door", 0}, {"/O", 3}};
        for (const auto &step : steps) {
            if (step.first == "door") {
                EXPECT_FALSE(ReadFileBytes(dir + "/" + kDropName).empty());
                continue;
            }
            ProcessResult run = RunProcess({kProgram, step.first}, dir, scratch);
            EXPECT_EQ(step.second, run.status) << step.first << ": " << run.output;
            EXPECT_EQ(kLaidOutNs, ServerTime(server + "/" + kDropName))
                << "the drop file lost its time in " << step.first;
        }
        EXPECT_EQ(ra3, ReadFileBytes(server + "/" + kDropName)) << "the text did not come back";
        std::set<std::string> want = {kDropName};
        if (marker) want.insert("EXITINFO.BBS");
        EXPECT_EQ(want, Names(server)) << "a file was left";
        unlink(scratch.c_str());
    }
}

// /I killed right at its rename, then /O: the save file goes back into
// the drop file and is used up, as after any /I. On sshfs the save file
// left there is a second name of the drop file that looks like a file of
// its own, so /O's rename of one name onto the other did nothing.
TEST_P(NetworkShare, AKillAtISRenameIsPutRightByO) {
    std::string why, strace = StracePath(&why);
    if (strace.empty()) GTEST_SKIP() << why;
    // Each rename /I makes here (one after a second name of the drop file,
    // two after a copy where the share has no second names).
    std::string traced, tracedDir = Fresh("renames", &traced);
    LayOutDir(tracedDir, {{kDropName, FileEntry(FixtureBytes("ra3.def"))}});
    std::vector<CallPoint> renames;
    for (const CallPoint &call :
         TraceCalls(strace, {kProgram, "/I"}, tracedDir, share_->server + "/trace.txt"))
        if (call.name == "rename") renames.push_back(call);
    ASSERT_FALSE(renames.empty());
    for (const CallPoint &rename : renames) {
        SCOPED_TRACE("killed at " + rename.line);
        std::string server, dir = Fresh("renamekill" + std::to_string(rename.nth), &server);
        LayOutDir(dir, {{kDropName, FileEntry(FixtureBytes("ra3.def"))}});
        std::string scratch = share_->server + "/kill" + std::to_string(rename.nth) + ".txt";
        ProcessResult killed =
            RunProcess(InjectAt(strace, rename, "signal=SIGKILL", {kProgram, "/I"}), dir, scratch);
        EXPECT_TRUE(KilledBySignal(killed)) << "status " << killed.status;
        ProcessResult restored = RunProcess({kProgram, "/O"}, dir, scratch);
        EXPECT_TRUE(restored.status == 3 || restored.status == 0) << restored.status;
        EXPECT_EQ(FixtureBytes("ra3.def"), ReadFileBytes(server + "/" + kDropName));
        EXPECT_EQ(std::set<std::string>{kDropName}, Names(server)) << "the save file stayed";
        EXPECT_EQ(0, RunProcess({kProgram, "/O"}, dir, scratch).status)
            << "a second /O found a save file";
        unlink(scratch.c_str());
    }
}

// The real program killed at every system call of every rewrite on the
// small drop file, then each natural next command: the text whole, nothing
// left that they cannot clear, every next command ending as after the run
// whole or without it.
TEST_P(NetworkShare, NoKillAtAnySystemCallOfARewriteLosesTheText) {
    std::string why, strace = StracePath(&why);
    if (strace.empty()) GTEST_SKIP() << why;
    Workspaces spaces("kills", share_->mount);
    ASSERT_TRUE(spaces.ok());
    std::vector<CrashCase> cases;
    for (const CrashSwitch &run : CrashSwitches())
        cases.push_back(MakeCrashCase(run.name + " on " + GetParam(), DropTexts(65536)[0], run));
    // smbnetfs makes a file's permission bits up from its DOS attributes,
    // whatever the program gives it, and shows a time it was given before
    // the server has it (the batches above look at the server's); sshfs
    // keeps both.
    bool attributes = GetParam() == "sshfs";
    // A step the share refused as busy for a moment is tried again, so a
    // run may make fewer calls of a kind than the traced one did and go
    // through: it is judged all the same.
    RunStraceTable(
        kProgram, strace, spaces, cases, "killed at every system call on " + GetParam(),
        "signal=SIGKILL", false,
        [](const ProcessResult &result, const RealCase &r, const CallPoint &) -> std::string {
            return KilledBySignal(result) || result.status == r.wholeStatus
                       ? ""
                       : "status " + std::to_string(result.status) + ", neither killed nor " +
                             std::to_string(r.wholeStatus) + "\n";
        },
        attributes, attributes);
}

INSTANTIATE_TEST_SUITE_P(Lane, NetworkShare, testing::Values("sshfs", "smbnetfs"),
                         [](const testing::TestParamInfo<std::string> &param) {
                             return param.param;
                         });

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    lane.Start();
    for (const Share *share : {&lane.sshfs(), &lane.smbnetfs()})
        std::cout << share->name << ": "
                  << (share->why.empty() ? share->mount : "skipped, " + share->why) << "\n";
    int status = RUN_ALL_TESTS();
    bool none = !lane.sshfs().why.empty() && !lane.smbnetfs().why.empty();
    lane.Stop();
    // ctest shows a lane with neither share as skipped.
    return status == 0 && none ? 77 : status;
}
