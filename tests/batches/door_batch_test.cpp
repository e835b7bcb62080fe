// The DOS and Windows door batches every manual ships (packaging/manual/
// door-*.bat), run by the command interpreter they are for against a stub
// EMUSHIFT that ends with each status: the door runs, and EMUSHIFT's second
// call after it, on 0 and 3 alone, the statuses that mean the drop file is
// ready; on every other status the trouble line shows and the door does not
// run. Built twice: with EMUSHIFT_DOSBOX (DOSBox's COMMAND.COM, a stub
// EMUSHIFT.COM) and with EMUSHIFT_WINE (cmd.exe under Wine, a stub
// EMUSHIFT.EXE). Ends with EMUSHIFT_SKIP_STATUS where the emulator is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_cases.h"
#ifdef EMUSHIFT_DOSBOX
#include "dosbox_runner.h"
#else
#include "wine_runner.h"
#endif

namespace {

struct Door {
    const char *batch;  // its file in packaging/manual
    const char *before; // the switch it calls before the door
    const char *after;  // and after it
    const char *key;    // the first letter of its cases' directories
};
const Door kDoors[] = {{"door-i.bat", "/I", "/O", "I"}, {"door-r.bat", "/R", "/R-", "R"}};

struct StatusCase {
    int status;
    bool ready; // the door must run
};
const StatusCase kStatuses[] = {{0, true},  {1, false}, {2, false},  {3, true},
                                {4, false}, {5, false}, {255, false}};

const char kTrouble[] = "The drop file could not be prepared.";

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

std::string CaseDir(const Door &door, const StatusCase &c) {
    return std::string(door.key) + std::to_string(c.status);
}

#ifdef EMUSHIFT_DOSBOX
// A .COM that writes its command tail to LAST.TXT and ends with status:
//   mov ah,3Ch / xor cx,cx / mov dx,name / int 21h   create LAST.TXT
//   jc done / mov bx,ax / mov ah,40h / mov cl,[80h]    write the tail's
//   mov dx,81h / int 21h                               length from 81h
//   done: mov ax,4C00h+status / int 21h                exit (DOS closes)
//   name: db "LAST.TXT",0
std::string StubCom(int status) {
    const unsigned char code[] = {0xB4, 0x3C,
                                  0x31, 0xC9,
                                  0xBA, 0x1D,
                                  0x01, 0xCD,
                                  0x21, 0x72,
                                  0x0D, 0x89,
                                  0xC3, 0xB4,
                                  0x40, 0x8A,
                                  0x0E, 0x80,
                                  0x00, 0xBA,
                                  0x81, 0x00,
                                  0xCD, 0x21,
                                  0xB8, (unsigned char)status,
                                  0x4C, 0xCD,
                                  0x21};
    return std::string((const char *)code, sizeof code) + std::string("LAST.TXT", 9);
}
#endif

// What the case's directory shows of the run: "" when the batch took the
// branch the status calls for.
std::string BranchProblems(const Door &door, const StatusCase &c, const std::string &dir,
                           const std::string &shown) {
    std::string problems;
    const bool doorRan = std::filesystem::exists(dir + "/DOOR.RAN");
    const bool troubleShown = shown.find(kTrouble) != std::string::npos;
    std::string last = ReadFile(dir + "/LAST.TXT");
    while (!last.empty() && (last[0] == ' ' || last.back() == '\r' || last.back() == '\n'))
        last = last[0] == ' ' ? last.substr(1) : last.substr(0, last.size() - 1);
    const std::string wantLast = c.ready ? door.after : door.before;
    if (doorRan != c.ready) problems += c.ready ? " the door did not run;" : " the door ran;";
    if (troubleShown == c.ready)
        problems += c.ready ? " the trouble line shows;" : " no trouble line;";
    if (last != wantLast)
        problems += " EMUSHIFT's last call was \"" + last + "\", not " + wantLast + ";";
    return problems;
}

#ifdef EMUSHIFT_DOSBOX
// The screen's rows as text, for the trouble line.
std::string ScreenText(const std::string &path) {
    ScreenCapture screen;
    if (!ReadScreenDump(path, &screen)) return "";
    std::string text;
    for (int r = 0; r < screen.rows; ++r) {
        for (int col = 0; col < screen.cols; ++col)
            text += (char)screen.chars[(size_t)(r * screen.cols + col)];
        text += '\n';
    }
    return text;
}
#endif

TEST(DoorBatches, RunTheDoorOnTheReadyStatusesAlone) {
    ScratchDir root{"emushift-door-batches", "EMUSHIFT_KEEP_BATCHES"};
    ASSERT_FALSE(root.path().empty());
    std::string run = "@ECHO OFF\n";
    for (const Door &door : kDoors) {
        const std::string batch = ReadFile(std::string(EMUSHIFT_MANUAL_DIR) + "/" + door.batch);
        ASSERT_FALSE(batch.empty()) << door.batch;
        for (const StatusCase &c : kStatuses) {
            const std::string name = CaseDir(door, c), dir = root.path() + "/" + name;
            ASSERT_TRUE(std::filesystem::create_directory(dir));
            ASSERT_TRUE(WriteBatch(dir + "/DOOR.BAT", batch));
            ASSERT_TRUE(WriteBatch(dir + "/THEDOOR.BAT", "ECHO door>DOOR.RAN\n"));
#ifdef EMUSHIFT_DOSBOX
            ASSERT_TRUE(WriteFile(dir + "/EMUSHIFT.COM", StubCom(c.status)));
            run += "CD \\" + name + "\nCLS\nCALL DOOR.BAT\nC:\\SCRDUMP.COM\nCD \\\n";
#else
            std::filesystem::copy_file(EMUSHIFT_STUB_EXE, dir + "/EMUSHIFT.EXE");
            ASSERT_TRUE(WriteFile(dir + "/STATUS.TXT", std::to_string(c.status) + "\r\n"));
            run += "CD " + name + "\nCALL DOOR.BAT >OUT.TXT\nCD ..\n";
#endif
        }
    }
    run += "ECHO done>DONE.TXT\n";
#ifdef EMUSHIFT_DOSBOX
    std::filesystem::copy_file(EMUSHIFT_SCRDUMP_PATH, root.path() + "/SCRDUMP.COM");
    DosboxResult result = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, root.path(), run, 120);
    ASSERT_TRUE(result.finished) << "DOSBox did not finish:\n" << result.log;
#else
    WinePrefix prefix{root.path() + "/prefix"};
    ASSERT_TRUE(prefix.ok()) << prefix.log();
    WineConsoleRun result = prefix.RunInConsole(root.path(), run, 180);
    ASSERT_TRUE(result.finished) << "cmd did not finish:\n" << result.pane;
#endif
    ASSERT_TRUE(std::filesystem::exists(root.path() + "/DONE.TXT")) << "the batch stopped early";
    for (const Door &door : kDoors)
        for (const StatusCase &c : kStatuses) {
            const std::string dir = root.path() + "/" + CaseDir(door, c);
#ifdef EMUSHIFT_DOSBOX
            const std::string shown = ScreenText(dir + "/SCREEN.BIN");
#else
            const std::string shown = ReadFile(dir + "/OUT.TXT");
#endif
            EXPECT_EQ(BranchProblems(door, c, dir, shown), "")
                << door.batch << " with status " << c.status;
        }
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef EMUSHIFT_DOSBOX
    const char *tool = EMUSHIFT_DOSBOX;
#else
    const char *tool = EMUSHIFT_WINE;
#endif
    if (access(tool, X_OK) != 0) {
        printf("the door batch test skipped: %s is not installed\n", tool);
        return EMUSHIFT_SKIP_STATUS;
    }
#ifndef EMUSHIFT_DOSBOX
    // Wine's console is a tmux pane.
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
        printf("the door batch test skipped: tmux is not installed\n");
        return EMUSHIFT_SKIP_STATUS;
    }
#endif
    return RUN_ALL_TESTS();
}
