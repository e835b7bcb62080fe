// EMUW500.ZIP as a Windows sysop gets it: unpacked with unzip, its members
// are the release files, each EMUSHIFT.EXE is the program for the Windows
// its directory names, the texts are ASCII with CR LF line ends, and under
// Wine each unpacked program lowers and restores the sample drop file, and
// the read-me's door batch runs as it stands.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_checks.h"
#include "batch_cases.h"
#include "scenario.h"
#include "wine_runner.h"

namespace fs = std::filesystem;

namespace {

// The archive unpacked once for every test (EMUSHIFT_KEEP_WINE=1 keeps it);
// "" when unzip fails.
const std::string &Unpacked() {
    static ScratchDir scratch("emushift-winzip", "EMUSHIFT_KEEP_WINE");
    static const std::string dir =
        !scratch.path().empty() && Unzip(EMUSHIFT_WINDOWS_ZIP_PATH, scratch.path()) ? scratch.path()
                                                                                    : "";
    return dir;
}

// Each program, its directory in the archive and the machine its PE header
// must name.
struct Program {
    const char *dir;
    unsigned machine;
    const char *built;
};
const Program kPrograms[] = {{"WIN64", 0x8664, EMUSHIFT_EXE_X86_64},
                             {"WIN32", 0x014C, EMUSHIFT_EXE_I686}};

TEST(WindowsArchive, HoldsTheReleaseFiles) {
    const std::set<std::string> want = {"WIN64/EMUSHIFT.EXE", "WIN32/EMUSHIFT.EXE", "EMUSHIFT.TXT",
                                        "LICENSE.TXT", "README.TXT"};
    EXPECT_EQ(want, ZipMembers(EMUSHIFT_WINDOWS_ZIP_PATH));
}

// The machine field of a PE file's header; 0 when it is none.
unsigned PeMachine(const std::string &exe) {
    if (exe.size() < 0x40 || exe.compare(0, 2, "MZ") != 0) return 0;
    const size_t pe = (unsigned char)exe[0x3C] | (unsigned char)exe[0x3D] << 8 |
                      (size_t)(unsigned char)exe[0x3E] << 16 |
                      (size_t)(unsigned char)exe[0x3F] << 24;
    if (pe + 6 > exe.size() || exe.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
    return (unsigned char)exe[pe + 4] | (unsigned)(unsigned char)exe[pe + 5] << 8;
}

TEST(WindowsArchive, EachProgramIsForTheWindowsItsDirectoryNames) {
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_WINDOWS_ZIP_PATH;
    for (const Program &p : kPrograms) {
        SCOPED_TRACE(p.dir);
        const std::string exe = ReadFileBytes(Unpacked() + "/" + p.dir + "/EMUSHIFT.EXE");
        EXPECT_EQ(p.machine, PeMachine(exe));
        EXPECT_TRUE(exe == ReadFileBytes(p.built)) << "not the program built as " << p.built;
    }
}

// Plain ASCII, so that every Windows editor shows them as they are.
TEST(WindowsArchive, TextsAreAsciiWithCrLf) {
    const std::string made = EMUSHIFT_WINDOWS_TEXTS;
    const DosTextRules texts[] = {
        {"EMUSHIFT.TXT", made + "/EMUSHIFT.TXT", 79, 100000, true},
        {"README.TXT", made + "/README.TXT", 79, 100000, true},
        {"LICENSE.TXT", EMUSHIFT_LICENSE, 79, 100000, true},
    };
    ASSERT_FALSE(Unpacked().empty());
    for (const DosTextRules &text : texts)
        EXPECT_EQ("", DosTextProblems(ReadFileBytes(Unpacked() + "/" + text.name), text))
            << text.name;
}

// The door batch of the README.TXT in dir, as its lines from @ECHO OFF to
// :END with their indent taken off; "" when there is none.
std::string ReadMeBatch(const std::string &dir) {
    const std::string text = ReadFileBytes(dir + "/README.TXT");
    const size_t start = text.find("  @ECHO OFF\r\n"), end = text.find("  :END\r\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return "";
    std::string batch;
    for (size_t at = start; at <= end;) {
        const size_t eol = text.find("\r\n", at);
        if (text.compare(at, 2, "  ") != 0) return "";
        batch += text.substr(at + 2, eol - at - 2) + "\n";
        at = eol + 2;
    }
    return batch;
}

// One Wine console session for the runs below, in a prefix of its own, in
// a directory the archive is unpacked into: each program's /I and then /O
// on the sample in a node directory of its own (the drop file after /I and
// both statuses kept beside it), and the read-me's batch around a door that
// keeps the drop file it was given.
struct Session {
    ScratchDir root{"emushift-winzip-run", "EMUSHIFT_KEEP_WINE"};
    WinePrefix prefix{root.path() + "/prefix"};
    bool unpacked = !root.path().empty() && Unzip(EMUSHIFT_WINDOWS_ZIP_PATH, root.path());
    std::string batchProblem;
    WineConsoleRun run;
};

const std::string kSample = EMUSHIFT_SAMPLES "/DORINFO1.DEF";

// Line n (from 1) of a drop file, without its line end.
std::string Line(const std::string &text, int n) {
    size_t at = 0;
    for (int i = 1; i < n && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    const size_t end = text.find_first_of("\r\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The node directory of a program's run.
std::string NodeOf(const Program &p) {
    return std::string("NODE") + (p.machine == 0x8664 ? "64" : "32");
}

void LayOutSample(const std::string &dir) {
    fs::create_directory(dir);
    fs::copy_file(kSample, dir + "/DORINFO1.DEF");
    fs::copy_file(EMUSHIFT_SAMPLES "/EXITINFO.BBS", dir + "/EXITINFO.BBS");
}

const Session &TheSession() {
    static Session session;
    static bool done = false;
    if (done || !session.unpacked || !session.prefix.ok()) return session;
    done = true;
    const std::string &root = session.root.path();
    std::string batch = "@ECHO OFF\n";
    for (const Program &p : kPrograms) {
        const std::string node = NodeOf(p), exe = "..\\" + std::string(p.dir) + "\\EMUSHIFT.EXE";
        LayOutSample(root + "/" + node);
        batch += "CD " + node + "\n" + exe + " /I >NUL\nECHO %ERRORLEVEL% >..\\" + node +
                 "-I.TXT\nCOPY DORINFO1.DEF ..\\" + node + "-I.DEF >NUL\n" + exe +
                 " /O >NUL\nECHO %ERRORLEVEL% >..\\" + node + "-O.TXT\nCD ..\n";
    }
    const std::string door = ReadMeBatch(root);
    if (door.empty()) {
        session.batchProblem = "README.TXT has no door batch from @ECHO OFF to :END";
    } else {
        LayOutSample(root + "/NODE");
        WriteBatch(root + "/NODE/RUNDOOR.BAT", door);
        WriteBatch(root + "/NODE/THEDOOR.BAT", "COPY DORINFO1.DEF ..\\DOOR.DEF >NUL\n");
        fs::copy_file(root + "/WIN64/EMUSHIFT.EXE", root + "/NODE/EMUSHIFT.EXE");
        batch += "CD NODE\nCALL RUNDOOR.BAT\nCD ..\n";
    }
    batch += "ECHO end >END.TXT\n";
    session.run = session.prefix.RunInConsole(root, batch, 120);
    return session;
}

TEST(WindowsArchive, UnpackedProgramsGiveTheSampleBackUnderWine) {
    const Session &session = TheSession();
    ASSERT_TRUE(session.unpacked) << "unzip failed on " EMUSHIFT_WINDOWS_ZIP_PATH;
    ASSERT_TRUE(session.prefix.ok()) << "wineboot failed\n" << session.prefix.log();
    ASSERT_TRUE(session.run.finished) << session.run.pane;
    const std::string &root = session.root.path();
    const std::string sample = ReadFileBytes(kSample);
    ASSERT_EQ("3", Line(sample, 10)) << "the sample is not ANSI/AVATAR";
    for (const Program &p : kPrograms) {
        SCOPED_TRACE(p.dir);
        const std::string dir = root + "/" + NodeOf(p);
        EXPECT_EQ("0 \r\n", ReadFileBytes(dir + "-I.TXT")) << "the status of /I";
        EXPECT_EQ("1", Line(ReadFileBytes(dir + "-I.DEF"), 10)) << "line 10 after /I";
        EXPECT_EQ("3 \r\n", ReadFileBytes(dir + "-O.TXT")) << "the status of /O";
        EXPECT_TRUE(ReadFileBytes(dir + "/DORINFO1.DEF") == sample) << "/O gave the sample back";
        EXPECT_FALSE(fs::exists(dir + "/DORINFO1.$$$")) << "/O left the save file";
    }
}

TEST(WindowsArchive, ReadMeDoorBatchRunsAsItStands) {
    const Session &session = TheSession();
    ASSERT_TRUE(session.unpacked);
    ASSERT_TRUE(session.prefix.ok()) << session.prefix.log();
    ASSERT_EQ("", session.batchProblem);
    ASSERT_TRUE(session.run.finished) << session.run.pane;
    const std::string &root = session.root.path();
    EXPECT_EQ("1", Line(ReadFileBytes(root + "/DOOR.DEF"), 10)) << "the door's line 10";
    EXPECT_TRUE(ReadFileBytes(root + "/NODE/DORINFO1.DEF") == ReadFileBytes(kSample))
        << "the drop file did not come back after the door";
    EXPECT_EQ(std::string::npos, session.run.pane.find("could not prepare")) << session.run.pane;
}

} // namespace
