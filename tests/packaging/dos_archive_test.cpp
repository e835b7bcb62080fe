// EMUSH500.ZIP as a sysop gets it: unpacked with unzip, its members are the
// release files, its texts are DOS texts within the file area's limits, and
// the unpacked EMUSHIFT.COM shows the usage screen in DOSBox.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>

#include "batch_cases.h"
#include "dosbox_runner.h"
#include "platform/hosted/cp437.h"
#include "scenario.h"

namespace fs = std::filesystem;

// The archive unpacked once into a scratch directory for every test, which
// goes away when the test program ends (EMUSHIFT_KEEP_DOSBOX=1 keeps it);
// "" when unzip fails.
static const std::string &Unpacked() {
    static ScratchDir scratch("emushift-zip", "EMUSHIFT_KEEP_DOSBOX");
    static const std::string dir = [] {
        if (scratch.path().empty()) return std::string();
        std::string command = "unzip -q '" EMUSHIFT_ZIP_PATH "' -d '" + scratch.path() + "'";
        return system(command.c_str()) == 0 ? scratch.path() : std::string();
    }();
    return dir;
}

TEST(DosArchive, HoldsTheReleaseFiles) {
    std::set<std::string> want = {"EMUSHIFT.COM", "EMUSHIFT.DOC", "FILE_ID.DIZ", "LICENSE.TXT",
                                  "README.1ST"};
    if (EMUSHIFT_ZIP_8086) want.insert("8086/EMUSHIFT.COM");
    std::set<std::string> have;
    std::string list = CommandOutput("unzip -Z1 '" EMUSHIFT_ZIP_PATH "'");
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string member = list.substr(at, end - at);
        if (!member.empty() && member.back() != '/') have.insert(member);
        at = end + 1;
    }
    EXPECT_EQ(want, have);
}

struct DosText {
    const char *name;
    std::string source; // the UTF-8 text it is made from
    size_t columns, lines;
    bool asciiOnly;
};

// Every line ends in CR LF, keeps to its columns and, read back as code
// page 437, is the text it was made from.
TEST(DosArchive, TextsAreDosTextsWithinTheirLimits) {
    const std::string dos = EMUSHIFT_DOS_SOURCES;
    const DosText texts[] = {
        {"EMUSHIFT.DOC", dos + "/EMUSHIFT.DOC", 79, 100000, false},
        {"FILE_ID.DIZ", dos + "/FILE_ID.DIZ", 45, 10, true},
        {"README.1ST", dos + "/README.1ST", 79, 100000, false},
        {"LICENSE.TXT", EMUSHIFT_LICENSE, 79, 100000, true},
    };
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_ZIP_PATH;
    for (const DosText &text : texts) {
        SCOPED_TRACE(text.name);
        std::string bytes = ReadFileBytes(Unpacked() + "/" + text.name);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n")
            << "the last line has no CR LF";
        std::string readBack;
        size_t lines = 0, start = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            unsigned char c = (unsigned char)bytes[i];
            if (c == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    << "a CR without LF on line " << lines + 1;
                EXPECT_LE(i - start, text.columns) << "line " << lines + 1 << " is too long";
                readBack += '\n';
                start = i + 2;
                ++lines;
                ++i;
                continue;
            }
            ASSERT_NE(c, '\n') << "an LF without CR on line " << lines + 1;
            if (text.asciiOnly) {
                ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << (int)c;
            }
            char utf8[3];
            readBack.append(utf8, (size_t)Cp437ToUtf8(c, utf8));
        }
        EXPECT_LE(lines, text.lines);
        EXPECT_EQ(ReadFileBytes(text.source), readBack) << "the text does not read back";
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
    std::string batch = "@ECHO OFF\n";
    for (size_t i = 0; i < programs.size(); ++i) {
        std::string n = std::to_string(i);
        batch += "CLS\n" + programs[i] + " /?\nIF ERRORLEVEL 5 IF NOT ERRORLEVEL 6 ECHO 5 >STATUS" +
                 n + ".TXT\nSCRDUMP.COM\nCOPY SCREEN.BIN SCREEN" + n + ".BIN >NUL\n";
    }
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, dir, batch, 60);
    ASSERT_TRUE(run.finished) << run.log;

    std::string golden = ReadFileBytes(TestDataDir() + "/scenarios/screens/help-question.txt");
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(programs[i]);
        std::string n = std::to_string(i);
        EXPECT_TRUE(fs::exists(dir + "/STATUS" + n + ".TXT")) << "the status was not 5";
        ScreenCapture screen;
        ASSERT_TRUE(ReadScreenDump(dir + "/SCREEN" + n + ".BIN", &screen));
        std::string text = FormatScreen(screen);
        if (i == 0)
            EXPECT_EQ(golden, text);
        else
            EXPECT_NE(std::string::npos, text.find("|EMUSHIFT 5 (DOS 808X)")) << text;
    }
}
