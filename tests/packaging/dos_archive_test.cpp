// EMUSH500.ZIP as a sysop gets it: unpacked with unzip, its members are the
// release files, its texts are DOS texts within the file area's limits, and
// the unpacked EMUSHIFT.COM shows the usage screen in DOSBox.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_checks.h"
#include "batch_cases.h"
#include "dosbox_runner.h"
#include "scenario.h"

namespace fs = std::filesystem;

// The archive unpacked once into a scratch directory for every test, which
// goes away when the test program ends (EMUSHIFT_KEEP_DOSBOX=1 keeps it);
// "" when unzip fails.
static const std::string &Unpacked() {
    static ScratchDir scratch("emushift-zip", "EMUSHIFT_KEEP_DOSBOX");
    static const std::string dir =
        !scratch.path().empty() && Unzip(EMUSHIFT_ZIP_PATH, scratch.path()) ? scratch.path() : "";
    return dir;
}

TEST(DosArchive, HoldsTheReleaseFiles) {
    std::set<std::string> want = {"EMUSHIFT.COM", "EMUSHIFT.DOC", "FILE_ID.DIZ", "LICENSE.TXT",
                                  "README.1ST"};
    if (EMUSHIFT_ZIP_8086) want.insert("8086/EMUSHIFT.COM");
    EXPECT_EQ(want, ZipMembers(EMUSHIFT_ZIP_PATH));
}

// Every line ends in CR LF, keeps to its columns and, read back as code
// page 437, is the text it was made from.
TEST(DosArchive, TextsAreDosTextsWithinTheirLimits) {
    const std::string dos = EMUSHIFT_DOS_TEXTS;
    const DosTextRules texts[] = {
        {"EMUSHIFT.DOC", dos + "/EMUSHIFT.DOC", 79, 100000, false},
        {"FILE_ID.DIZ", dos + "/FILE_ID.DIZ", 45, 10, true},
        {"README.1ST", dos + "/README.1ST", 79, 100000, false},
        {"LICENSE.TXT", EMUSHIFT_LICENSE, 79, 100000, true},
    };
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_ZIP_PATH;
    for (const DosTextRules &text : texts)
        EXPECT_EQ("", DosTextProblems(ReadFileBytes(Unpacked() + "/" + text.name), text))
            << text.name;
}

// The unpacked programs' /? in one DOSBox session: the 386 program's
// screen is the usage screen of the golden file, the 8086 one's the same
// under its own banner.
TEST(DosArchive, UnpackedProgramShowsTheUsageScreenInDosbox) {
    ASSERT_FALSE(Unpacked().empty());
    const std::string &dir = Unpacked();
    fs::copy_file(EMUSHIFT_SCRDUMP_PATH, dir + "/SCRDUMP.COM");
    std::vector<std::string> programs = {"EMUSHIFT.COM"};
    if (EMUSHIFT_ZIP_8086) programs.push_back("8086\\EMUSHIFT.COM");
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, dir,
                                 "@ECHO OFF\n" + UsageScreensBatch(programs), 60);
    ASSERT_TRUE(run.finished) << run.log;
    for (size_t i = 0; i < programs.size(); ++i)
        EXPECT_EQ("", UsageScreenProblems(dir, i, i == 1)) << programs[i];
}
