// The real Linux program under strace: killed at each of its system calls in
// turn, and with each of its system calls in turn failing with EIO, for
// every rewriting switch, on drop files of one and of several stream blocks
// and on a drop file that is a symbolic link (which is copied over in place).
// After a kill the natural next commands must find the text whole and end
// as after the run whole or without it; a failed call must end the run as
// the run whole ends or with status 2, the text kept all the same.
#include <gtest/gtest.h>

#include "crash_table.h"
#include "dir_state.h"
#include "process.h"
#include "strace_table.h"

namespace {

const std::string kProgram = EMUSHIFT_PROGRAM;

// True when the drop text name is one the table takes: every one, unless
// EMUSHIFT_CRASH_TEXTS lists some (names separated by commas), as the FUSE
// lane does where a read of a byte at a time makes the large ones too long.
bool TextTaken(const std::string &name) {
    const char *listed = getenv("EMUSHIFT_CRASH_TEXTS");
    if (listed == nullptr || listed[0] == 0) return true;
    return ("," + std::string(listed) + ",").find("," + name + ",") != std::string::npos;
}

// Every case: each rewriting switch on each drop file, plain and behind a
// symbolic link.
std::vector<CrashCase> Cases() {
    std::vector<CrashCase> cases;
    // The Linux program reads and writes in blocks of 64 KiB.
    for (const DropText &text : DropTexts(65536)) {
        if (!TextTaken(text.name)) continue;
        for (const CrashSwitch &run : CrashSwitches())
            for (bool linked : {false, true})
                cases.push_back(MakeCrashCase(run.name + " on " + text.name +
                                                  (linked ? " behind a symbolic link" : ""),
                                              text, run, linked));
    }
    return cases;
}

class LinuxUnderStrace : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        strace_ = StracePath(&why);
        if (strace_.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(spaces_.ok());
    }

    std::string strace_;
    Workspaces spaces_{"emushift-strace"};
};

TEST_F(LinuxUnderStrace, NoKillAtAnySystemCallLosesTheText) {
    RunStraceTable(kProgram, strace_, spaces_, Cases(), "killed at every system call",
                   "signal=SIGKILL", false, KilledThere, true);
}

// A remove or a rename refused once as busy (a file the run has just closed
// and a network share's server still holds open: smbnetfs) is tried again,
// and the run ends as it does whole; any other file call refused as busy
// ends the run whole or with status 2, the text kept.
TEST_F(LinuxUnderStrace, ARemoveOrRenameRefusedAsBusyIsTriedAgain) {
    std::vector<CrashCase> cases;
    for (const CrashSwitch &run : CrashSwitches())
        for (bool linked : {false, true})
            cases.push_back(MakeCrashCase(run.name + (linked ? " behind a symbolic link" : ""),
                                          DropTexts(65536)[0], run, linked));
    RunStraceTable(
        kProgram, strace_, spaces_, cases, "one file call refused as busy", "error=EBUSY", true,
        [](const ProcessResult &result, const RealCase &r, const CallPoint &call) -> std::string {
            bool retried = call.name == "unlink" || call.name == "rename";
            return result.status == r.wholeStatus || (!retried && result.status == 2)
                       ? ""
                       : "status " + std::to_string(result.status) + ", want " +
                             std::to_string(r.wholeStatus) + (retried ? "" : " or 2") + "\n";
        },
        // A refused time leaves a file as written: that is no lost text.
        false);
}

TEST_F(LinuxUnderStrace, EveryFailedSystemCallEndsWholeOrWithStatus2) {
    RunStraceTable(
        kProgram, strace_, spaces_, Cases(), "one failed file call", "error=EIO", true,
        [](const ProcessResult &result, const RealCase &r, const CallPoint &) -> std::string {
            return result.status == r.wholeStatus || result.status == 2
                       ? ""
                       : "status " + std::to_string(result.status) + ", want " +
                             std::to_string(r.wholeStatus) + " or 2\n";
        },
        // A refused time leaves a file as written: that is no lost text.
        false);
}

} // namespace
