// The scenario table both runners read (the Linux test platform and DOSBox):
// one row per case, its fixtures, and the screen dump that every case's
// golden file holds.
#ifndef EMUSHIFT_TESTS_SCENARIO_H
#define EMUSHIFT_TESTS_SCENARIO_H

#include <time.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

// One row of tests/scenarios/cases.txt:
//   status | name | arguments | host settings | files before | files after | stdout
// "-" stands for an empty field. Files are NAME=fixture (a file of
// tests/fixtures) separated by blanks; "after" lists every file left.
// stdout is a C-escaped string in double quotes.
struct Scenario {
    int status = 0;
    std::string name;
    std::vector<std::string> args;
    // Host settings, key=value separated by commas:
    //   dos=3.00      the DOS version the host reports (default 5.00)
    //   dv=2.26       DESQview present with this version
    //   w4680=0       INT 2Fh 4680h returns AX 0
    //   w1600=XXYY    INT 2Fh 1600h returns AX XXYY (hex: AH then AL)
    //   fault=KIND:N  the N-th file step of KIND fails (open, read, close,
    //                 delete, rename, search, any)
    //   then=KIND     once that step has failed, every step of KIND fails
    //   faultfile=NAME only steps on the file NAME count for the fault
    //   faultopen=K   with faultfile: only the K-th opening of NAME counts
    //   order=sorted  the directory lists names sorted (DOSBox's order)
    //   order=reverse the directory lists names in reverse sorted order
    //   order=as-is   the directory lists as the Linux host does: oldest
    //                 first by modification time, then by name
    //   older=NAME    the file NAME is laid out an hour older than the rest
    //   stdout=console standard output is the console, not a file
    //   readonly=NAME the file NAME is read-only
    //   swap=no       the host cannot swap a new text in: rewrites copy it
    //                 over the drop file in place, as on DOS
    //   swap=yes      the host swaps a new text in (Linux, Windows; the
    //                 test platform's default): no case for a real DOS
    //   diskkeeps=N   a lying disk: of each file written, bytes past the
    //                 first N are taken and not kept
    //   only=linux    the case cannot be produced in DOSBox or on Windows
    //   dosbox=no-bottom-row  DOSBox compares the screen without its bottom
    //                 row (its teletype scroll blanks that row in 07), and
    //                 so does the FreeDOS lane (QEMU's VGA BIOS does the same)
    std::map<std::string, std::string> host;
    std::vector<std::pair<std::string, std::string>> before; // name, fixture
    std::vector<std::pair<std::string, std::string>> after;  // name, fixture
    std::string stdoutBytes;
    int lineNumber = 0;

    // The value of a host setting, or fallback when the row does not set it.
    std::string Setting(const std::string &key, const std::string &fallback = "") const;
    // True when DOSBox can run the case: no probe, fault or permission
    // setting that only the test platform can fake.
    bool RunsOnDos() const;
    // True when a real DOS kernel can run the case: as for DOSBox, and
    // read-only files can be made (the attribute on a FAT disk); a lying
    // disk cannot, nor a host that swaps (swap=yes).
    bool RunsOnRealDos() const;
    // True when the Windows program can run the case: as for DOSBox, but
    // with no DOS version set (Windows reports 5.00), and read-only files
    // can be made; not a read-only case of a host that cannot swap.
    bool RunsOnWindows() const;
};

// How GoogleTest names a case in its output.
void PrintTo(const Scenario &scenario, std::ostream *out);

// Where the test data lives; set by the build (EMUSHIFT_TEST_DATA).
std::string TestDataDir();

// Reads tests/scenarios/cases.txt. Aborts the test run on a malformed row.
std::vector<Scenario> LoadScenarios();

// The row of the table named name; a Scenario without a name when the table
// has none.
Scenario FindScenario(const std::string &name);

// Bytes of tests/fixtures/NAME; NEW@OLD names a pending copy: the new text
// NEW followed by the record of the old text OLD it goes over.
std::string FixtureBytes(const std::string &fixture);

// A pending copy's bytes: newText, then the record of oldText.
std::string PendingBytes(const std::string &newText, const std::string &oldText);

// Reads and writes whole files.
// The usage screen as a log of a run nobody sees gets it: a line for each of
// its lines, each ended by lineEnd.
std::string UsageLog(const std::string &lineEnd);

std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);

// Copies the case's "before" files into dir, each with one fixed time
// (older=NAME: an hour less).
void LayOutFiles(const Scenario &scenario, const std::string &dir);

// The time LayOutFiles gives the file name of the case.
time_t LaidOutTime(const Scenario &scenario, const std::string &name);

// True for a drop file's name (*.DEF, in any case).
bool IsDropFileName(const std::string &name);

// Applies the case's permission settings (readonly=NAME) in dir.
void ApplyPermissions(const Scenario &scenario, const std::string &dir);

// Compares the files in dir with the case's "after" list; returns an empty
// string when they agree, otherwise a description of each difference. Names
// match regardless of case, except that a name with small letters must be
// spelt exactly; with checkTimes a drop file (*.DEF) that was laid out must
// keep its time.
std::string CompareFiles(const Scenario &scenario, const std::string &dir,
                         const std::vector<std::string> &ignore = {}, bool checkTimes = true);

// A text screen as the runners capture it.
struct ScreenCapture {
    int rows = 25, cols = 80;
    int cursorRow = 0, cursorCol = 0;
    std::vector<unsigned char> chars; // rows * cols
    std::vector<unsigned char> attrs; // rows * cols
};

// The screen as reviewable text: a "cursor ROW COL" line, then for every row
// that is not blank a "row NN |text|" line (code page 437 as UTF-8) and an
// "attr NN |...|" line with one hex digit of foreground colour per cell, each
// cut after the last cell that is not a blank in attribute 07. A line
// "background B" follows when a background other than 0 appears.
std::string FormatScreen(const ScreenCapture &screen);

// The golden screen file of a case: tests/scenarios/screens/NAME.txt.
std::string GoldenScreenPath(const Scenario &scenario);

// Compares text with the golden file; with EMUSHIFT_UPDATE_GOLDEN=1 in the
// environment writes the golden file instead. Empty when they agree.
std::string CompareGolden(const std::string &path, const std::string &text);

// Runs command through the shell and returns what it wrote to standard
// output, "" when it cannot start; the status pclose gives goes to *status
// (-1 when it cannot start).
std::string CommandOutput(const std::string &command, int *status = nullptr);

// A C-escaped rendering of bytes ("\r\n\a" and \xNN), for messages.
std::string Escape(const std::string &bytes);

#endif
