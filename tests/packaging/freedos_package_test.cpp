// EMUSHIFT.ZIP as FreeDOS's package tools take it: its members are DOS
// names in the package layout, APPINFO\EMUSHIFT.LSM holds the fields of an
// LSM, its texts are DOS texts, BIN\EMUSHIFT.COM is the program it should
// be, and the unpacked program shows the usage screen in DOSBox and, when
// the build has a FreeDOS lane, on FreeDOS itself.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <regex>

#include "archive_checks.h"
#include "batch_cases.h"
#include "dosbox_runner.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

// The package unpacked once for the tests that read its files
// (EMUSHIFT_KEEP_DOSBOX=1 keeps it); "" when unzip fails.
const std::string &Unpacked() {
    static ScratchDir scratch("emushift-freedos", "EMUSHIFT_KEEP_DOSBOX");
    static const std::string dir =
        !scratch.path().empty() && Unzip(EMUSHIFT_FREEDOS_ZIP_PATH, scratch.path()) ? scratch.path()
                                                                                    : "";
    return dir;
}

// A name FreeDOS's tools install: up to 8 characters, a dot and up to 3
// more, of letters, digits and the few marks DOS allows in a name.
bool IsDosName(const std::string &name) {
    static const std::regex dos(
        "[A-Za-z0-9_\\-!#$%&'()@^`{}~]{1,8}(\\.[A-Za-z0-9_\\-!#$%&'()@^`{}~]{1,3})?");
    return std::regex_match(name, dos);
}

TEST(FreeDosPackage, HoldsThePackageLayoutInDosNames) {
    const std::set<std::string> want = {"APPINFO/EMUSHIFT.LSM", "BIN/EMUSHIFT.COM",
                                        "DOC/EMUSHIFT/EMUSHIFT.DOC", "DOC/EMUSHIFT/LICENSE.TXT",
                                        "SOURCE/EMUSHIFT/SOURCES.ZIP"};
    const std::set<std::string> have = ZipMembers(EMUSHIFT_FREEDOS_ZIP_PATH);
    EXPECT_EQ(want, have);
    for (const std::string &member : have)
        for (const fs::path &part : fs::path(member))
            EXPECT_TRUE(IsDosName(part.string())) << member << ": " << part << " is no DOS name";
}

TEST(FreeDosPackage, BinHoldsTheProgramForEveryPcWhenThereIsOne) {
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_FREEDOS_ZIP_PATH;
    const char *built = EMUSHIFT_FREEDOS_8086 ? EMUSHIFT_COM_8086_PATH : EMUSHIFT_COM_PATH;
    EXPECT_TRUE(ReadFileBytes(Unpacked() + "/BIN/EMUSHIFT.COM") == ReadFileBytes(built))
        << "BIN\\EMUSHIFT.COM is not " << built;
}

// The LSM as the tools read it: "Begin3", one "Field: value" line for each
// field, "End"; the values that are the package's own checked as such.
TEST(FreeDosPackage, LsmHoldsEveryField) {
    ASSERT_FALSE(Unpacked().empty());
    const std::string lsm = ReadFileBytes(Unpacked() + "/APPINFO/EMUSHIFT.LSM");
    std::vector<std::string> lines;
    for (size_t at = 0; at < lsm.size();) {
        size_t end = lsm.find("\r\n", at);
        if (end == std::string::npos) end = lsm.size();
        lines.push_back(lsm.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GE(lines.size(), 2u) << lsm;
    EXPECT_EQ("Begin3", lines.front());
    EXPECT_EQ("End", lines.back());
    const struct {
        const char *field;
        std::string value; // the value it must have; "" for any
    } kFields[] = {
        {"Title", "EMUSHIFT"},
        {"Version", EMUSHIFT_VERSION},
        {"Entered-date", EMUSHIFT_RELEASE_DATE},
        {"Description", ""},
        {"Keywords", ""},
        {"Author", ""},
        {"Maintained-by", ""},
        {"Primary-site", ""},
        {"Platforms", ""},
        {"Copying-policy", ""},
    };
    const size_t count = sizeof kFields / sizeof kFields[0];
    ASSERT_EQ(count + 2, lines.size()) << lsm;
    std::string platforms;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(kFields[i].field);
        const std::string &line = lines[i + 1];
        const std::string name = std::string(kFields[i].field) + ":";
        ASSERT_EQ(name, line.substr(0, name.size()));
        const size_t value = line.find_first_not_of(' ', name.size());
        ASSERT_NE(std::string::npos, value) << "no value";
        EXPECT_GT(value, name.size()) << "no blank after the colon";
        if (!kFields[i].value.empty()) {
            EXPECT_EQ(kFields[i].value, line.substr(value));
        }
        if (name == "Platforms:") platforms = line;
    }
    // Which program BIN holds, and so which PCs the package is for.
    EXPECT_NE(std::string::npos, platforms.find(EMUSHIFT_FREEDOS_8086 ? "8086" : "386"))
        << platforms;
}

TEST(FreeDosPackage, TextsAreDosTextsWithinTheirLimits) {
    const DosTextRules texts[] = {
        {"APPINFO/EMUSHIFT.LSM", EMUSHIFT_LSM_SOURCE, 79, 100, true},
        {"DOC/EMUSHIFT/EMUSHIFT.DOC", EMUSHIFT_DOS_TEXTS "/EMUSHIFT.DOC", 79, 100000, false},
        {"DOC/EMUSHIFT/LICENSE.TXT", EMUSHIFT_LICENSE, 79, 100000, true},
    };
    ASSERT_FALSE(Unpacked().empty());
    for (const DosTextRules &text : texts)
        EXPECT_EQ("", DosTextProblems(ReadFileBytes(Unpacked() + "/" + text.name), text))
            << text.name;
}

// A fresh unpacking with SCRDUMP.COM beside BIN\, for one DOS session.
struct Session {
    ScratchDir dir{"emushift-freedos-run", "EMUSHIFT_KEEP_DOSBOX"};
    bool ok = !dir.path().empty() && Unzip(EMUSHIFT_FREEDOS_ZIP_PATH, dir.path()) &&
              fs::copy_file(EMUSHIFT_SCRDUMP_PATH, dir.path() + "/SCRDUMP.COM");
};

const std::vector<std::string> kPrograms = {"BIN\\EMUSHIFT.COM"};

TEST(FreeDosPackage, UnpackedProgramShowsTheUsageScreenInDosbox) {
    Session session;
    ASSERT_TRUE(session.ok);
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, session.dir.path(),
                                 "@ECHO OFF\n" + UsageScreensBatch(kPrograms), 60);
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ("", UsageScreenProblems(session.dir.path(), 0, EMUSHIFT_FREEDOS_8086));
}

// The FreeDOS lane, when the build names one (EMUSHIFT_FREEDOS_LANE): a
// command that, given a directory, runs the RUN.BAT in it on FreeDOS with
// that directory current and returns with status 0 once the batch has
// ended, the directory holding what the batch left.
TEST(FreeDosPackage, UnpackedProgramShowsTheUsageScreenOnFreeDos) {
    const std::string lane = EMUSHIFT_FREEDOS_LANE;
    if (lane.empty())
        GTEST_SKIP() << "no FreeDOS lane in this build (-DEMUSHIFT_FREEDOS_LANE=COMMAND): the "
                        "package's program ran in DOSBox only";
    Session session;
    ASSERT_TRUE(session.ok);
    ASSERT_TRUE(
        WriteBatch(session.dir.path() + "/RUN.BAT", "@ECHO OFF\n" + UsageScreensBatch(kPrograms)));
    int status = -1;
    std::string log =
        CommandOutput("timeout 600 " + lane + " '" + session.dir.path() + "' 2>&1", &status);
    ASSERT_EQ(0, status) << log;
    EXPECT_EQ("", UsageScreenProblems(session.dir.path(), 0, EMUSHIFT_FREEDOS_8086)) << log;
}

} // namespace
