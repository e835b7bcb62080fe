// The Windows ZIP as a sysop gets it: unpacked with unzip, one folder holds
// the two programs the build made (x86-64 in win64, i686 in win32) and the
// texts (the read-me, the manual, the licence), ASCII with CR LF; and each
// unpacked emushift.exe, run by cmd.exe
// under Wine on the sample drop file, lowers it with /I and gives it back
// byte for byte with /O.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "batch_cases.h"
#include "dos_package.h"
#include "scenario.h"
#include "wine_runner.h"

namespace fs = std::filesystem;

namespace {

const std::string kTop = EMUSHIFT_WINDOWS_NAME;

struct Program {
    const char *dir;   // in the ZIP's folder
    const char *built; // the program the build made
    unsigned machine;  // the PE header's machine field
};
const Program kPrograms[] = {{"win64", EMUSHIFT_EXE_X86_64, 0x8664},
                             {"win32", EMUSHIFT_EXE_I686, 0x014C}};

// The ZIP unpacked once for every test, in a scratch directory that goes
// away when the test program ends (EMUSHIFT_KEEP_WINE=1 keeps it); "" when
// unzip fails.
const std::string &Unpacked() {
    static ScratchDir scratch("emushift-windows-zip", "EMUSHIFT_KEEP_WINE");
    static const std::string dir =
        Unzip(EMUSHIFT_WINDOWS_ZIP, scratch.path()) ? scratch.path() : std::string();
    return dir;
}

// The machine a PE file is for: the COFF header's first field, after the
// "PE\0\0" that offset 3Ch points at; 0 when it is no PE file.
unsigned PeMachine(const std::string &bytes) {
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return 0;
    size_t pe = (unsigned char)bytes[0x3C] | (unsigned char)bytes[0x3D] << 8 |
                (size_t)(unsigned char)bytes[0x3E] << 16 | (size_t)(unsigned char)bytes[0x3F] << 24;
    if (pe + 6 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
    return (unsigned char)bytes[pe + 4] | (unsigned)(unsigned char)bytes[pe + 5] << 8;
}

TEST(WindowsZip, HoldsOneFolderWithTheProgramsAndTexts) {
    std::set<std::string> want = {kTop + "/",
                                  kTop + "/win64/",
                                  kTop + "/win32/",
                                  kTop + "/win64/emushift.exe",
                                  kTop + "/win32/emushift.exe",
                                  kTop + "/README.TXT",
                                  kTop + "/EMUSHIFT.TXT",
                                  kTop + "/LICENSE.TXT"};
    EXPECT_EQ(want, ZipMembers(EMUSHIFT_WINDOWS_ZIP, true));
}

TEST(WindowsZip, ProgramsAreTheBuiltOnesForTheirMachines) {
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_WINDOWS_ZIP;
    for (const Program &p : kPrograms) {
        SCOPED_TRACE(p.dir);
        std::string bytes = ReadFileBytes(Unpacked() + "/" + kTop + "/" + p.dir + "/emushift.exe");
        EXPECT_TRUE(!bytes.empty() && bytes == ReadFileBytes(p.built)) << "not " << p.built;
        EXPECT_EQ(p.machine, PeMachine(bytes));
    }
}

// Plain ASCII, so that any Windows code page shows them; CR LF, 79 columns.
TEST(WindowsZip, TextsAreAsciiWithCrLf) {
    ASSERT_FALSE(Unpacked().empty());
    const struct {
        const char *name, *source;
    } kTexts[] = {{"README.TXT", EMUSHIFT_WINDOWS_README},
                  {"EMUSHIFT.TXT", EMUSHIFT_WINDOWS_MANUAL},
                  {"LICENSE.TXT", EMUSHIFT_LICENSE}};
    for (const auto &text : kTexts) {
        SCOPED_TRACE(text.name);
        EXPECT_EQ("", DosTextProblems(ReadFileBytes(Unpacked() + "/" + kTop + "/" + text.name),
                                      ReadFileBytes(text.source), 79, 100000, true));
    }
}

// Each unpacked program, from the node directory as a door's batch file runs
// it: /I lowers the sample's ANSI/AVATAR to ANSI (status 0) and keeps the
// save file; /O puts the code back (status 3): the drop file is the sample
// again, byte for byte, and no save file is left.
TEST(WindowsZip, UnpackedProgramsLowerAndRestoreTheSampleUnderWine) {
    ASSERT_FALSE(Unpacked().empty());
    ScratchDir wine("emushift-windows-zip-wine", "EMUSHIFT_KEEP_WINE");
    WinePrefix prefix(wine.path() + "/prefix");
    ASSERT_TRUE(prefix.ok()) << "wineboot failed\n" << prefix.log();
    const std::string sample = ReadFileBytes(EMUSHIFT_SAMPLES "/DORINFO1.DEF");
    const std::string exitinfo = ReadFileBytes(EMUSHIFT_SAMPLES "/EXITINFO.BBS");
    ASSERT_FALSE(sample.empty());
    std::string batch = "@ECHO OFF\n";
    for (const Program &p : kPrograms) {
        std::string node = Unpacked() + "/" + p.dir;
        fs::create_directory(node);
        WriteFileBytes(node + "/DORINFO1.DEF", sample);
        WriteFileBytes(node + "/EXITINFO.BBS", exitinfo);
        std::string exe = "..\\" + kTop + "\\" + p.dir + "\\emushift.exe";
        batch +=
            "CD " + std::string(p.dir) + "\n" + exe + " /I >NUL\nECHO %ERRORLEVEL% >I.TXT\n" +
            "COPY DORINFO1.DEF LOWERED.DEF >NUL\nIF EXIST DORINFO1.$$$ ECHO kept >SAVED.TXT\n" +
            exe + " /O >NUL\nECHO %ERRORLEVEL% >O.TXT\nCD ..\n";
    }
    WineConsoleRun run = prefix.RunInConsole(Unpacked(), batch, 120);
    ASSERT_TRUE(run.finished) << run.pane;
    for (const Program &p : kPrograms) {
        SCOPED_TRACE(p.dir);
        std::string node = Unpacked() + "/" + p.dir;
        EXPECT_EQ("0 \r\n", ReadFileBytes(node + "/I.TXT")) << "/I's status";
        std::string lowered = ReadFileBytes(node + "/LOWERED.DEF");
        size_t line10 = 0;
        for (int line = 1; line < 10 && line10 != std::string::npos; ++line) {
            line10 = lowered.find('\n', line10);
            if (line10 != std::string::npos) ++line10;
        }
        ASSERT_NE(std::string::npos, line10) << lowered;
        EXPECT_EQ("1\r\n", lowered.substr(line10, 3)) << "/I did not lower line 10 to 1";
        EXPECT_TRUE(fs::exists(node + "/SAVED.TXT")) << "/I kept no DORINFO1.$$$";
        EXPECT_EQ("3 \r\n", ReadFileBytes(node + "/O.TXT")) << "/O's status";
        EXPECT_TRUE(sample == ReadFileBytes(node + "/DORINFO1.DEF"))
            << "/O did not give the sample back byte for byte";
        EXPECT_FALSE(fs::exists(node + "/DORINFO1.$$$")) << "/O left the save file";
        EXPECT_TRUE(exitinfo == ReadFileBytes(node + "/EXITINFO.BBS"));
    }
}

} // namespace
