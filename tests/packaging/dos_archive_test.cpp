// The DOS archive (EMUSH<digits>.ZIP) as a sysop gets it: unpacked with unzip,
// its members are the release files, its texts are DOS texts within the file
// area's limits, and the unpacked EMUSHIFT.COM shows the usage screen in
// DOSBox.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "batch_cases.h"
#include "dos_package.h"
#include "dosbox_runner.h"
#include "scenario.h"

namespace fs = std::filesystem;

// The archive unpacked once into a scratch directory for every test, which
// goes away when the test program ends (EMUSHIFT_KEEP_DOSBOX=1 keeps it);
// "" when unzip fails.
static const std::string &Unpacked() {
    static ScratchDir scratch("emushift-zip", "EMUSHIFT_KEEP_DOSBOX");
    static const std::string dir =
        Unzip(EMUSHIFT_ZIP_PATH, scratch.path()) ? scratch.path() : std::string();
    return dir;
}

TEST(DosArchive, HoldsTheReleaseFiles) {
    std::set<std::string> want = {"EMUSHIFT.COM", "EMUSHIFT.DOC", "FILE_ID.DIZ", "LICENSE.TXT",
                                  "README.1ST"};
    if (EMUSHIFT_ZIP_8086) want.insert("8086/EMUSHIFT.COM");
    EXPECT_EQ(want, ZipMembers(EMUSHIFT_ZIP_PATH));
}

struct DosText {
    const char *name;
    std::string source; // the UTF-8 text it is made from
    size_t columns, lines;
    bool asciiOnly;
};

// Every line ends in CR LF, keeps to its columns and, read back as code
// page 437, is the text it was made from (the template with the version put
// in, as the build wrote it).
TEST(DosArchive, TextsAreDosTextsWithinTheirLimits) {
    const std::string dos = EMUSHIFT_DOS_TEXTS;
    const DosText texts[] = {
        {"EMUSHIFT.DOC", dos + "/EMUSHIFT.DOC", 79, 100000, false},
        {"FILE_ID.DIZ", dos + "/FILE_ID.DIZ", 45, 10, true},
        {"README.1ST", dos + "/README.1ST", 79, 100000, false},
        {"LICENSE.TXT", EMUSHIFT_LICENSE, 79, 100000, true},
    };
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_ZIP_PATH;
    for (const DosText &text : texts) {
        SCOPED_TRACE(text.name);
        EXPECT_EQ("", DosTextProblems(ReadFileBytes(Unpacked() + "/" + text.name),
                                      ReadFileBytes(text.source), text.columns, text.lines,
                                      text.asciiOnly));
    }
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
                                 "@ECHO OFF\n" + UsageBatch(programs), 60);
    ASSERT_TRUE(run.finished) << run.log;
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(programs[i]);
        EXPECT_EQ("", UsageRunProblems(dir, i, i == 1));
    }
}
