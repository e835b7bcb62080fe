// The Linux target: a plain DOS 5.00 host (hosted/dos5_probes.cpp), DOS file
// services over POSIX, and the screen kept as a cell model that is mirrored
// to the controlling terminal, or, where there is none, a plain log on
// standard error.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "emuconf.h"
#include "frame/host.h"
#include "frame/run.h"
#include "platform/hosted/cp437.h"
#include "platform/hosted/posix_files.h"
#include "platform/hosted/screen_model.h"
#include "platform/os.h"

// ---- The terminal mirror -------------------------------------------------
// The terminal shows what the model holds: each sync sends the cells that
// differ from what was sent before, in ANSI SGR foreground colours, and puts
// the terminal's cursor where the model's is. Without a terminal (a door run
// by a service) the model still runs and nothing is shown; where standard
// output is no terminal either, the report lines go to standard error.

static int ttyFd = -1;
static bool stdoutIsConsole;
static bool screenUnseen; // no terminal for the screen and none on standard output
static bool noColour;     // NO_COLOR set: the text and the cursor only

static struct {
    ScreenCell shown[EMU_MAX_ROWS][EMU_MAX_COLS];
    unsigned scrolls, clears, bells;
    int row, col; // the terminal's cursor, -1 when unknown
    int fg;       // the foreground last sent, -1 when none
    char out[8192];
    int fill;
} term;

static void TermFlush() {
    int at = 0;
    while (at < term.fill) {
        ssize_t wrote = write(ttyFd, term.out + at, (size_t)(term.fill - at));
        if (wrote <= 0) break;
        at += (int)wrote;
    }
    term.fill = 0;
}

static void TermPut(const char *bytes, int length) {
    if (term.fill + length > (int)sizeof term.out) TermFlush();
    for (int i = 0; i < length; ++i)
        term.out[term.fill++] = bytes[i];
}

static void TermPutNumber(int value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        TermPut(&digits[--n], 1);
}

static void TermMoveTo(int row, int col) {
    if (term.row == row && term.col == col) return;
    TermPut("\x1b[", 2);
    TermPutNumber(row + 1);
    TermPut(";", 1);
    TermPutNumber(col + 1);
    TermPut("H", 1);
    term.row = row;
    term.col = col;
}

// DOS colour numbers in ANSI order: blue and red, cyan and brown swap places.
static void TermForeground(int colour) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (noColour || term.fg == colour) return;
    TermPut("\x1b[", 2);
    TermPutNumber((colour < 8 ? 30 : 90) + kAnsi[colour & 7]);
    TermPut("m", 1);
    term.fg = colour;
}

static void TermSync() {
    if (ttyFd < 0) return;
    if (term.clears != Screen.clears) {
        term.clears = Screen.clears;
        term.scrolls = Screen.scrolls;
        TermPut("\x1b[H\x1b[2J", 7);
        term.row = term.col = 0;
        for (int r = 0; r < Screen.rows; ++r)
            for (int c = 0; c < Screen.cols; ++c)
                term.shown[r][c] = {' ', 0x07};
    }
    for (; term.scrolls != Screen.scrolls; ++term.scrolls) {
        // An index at the bottom line scrolls the terminal as the BIOS does.
        TermMoveTo(Screen.rows - 1, 0);
        TermPut("\x1b"
                "D",
                2);
        for (int r = 0; r < Screen.rows; ++r)
            for (int c = 0; c < Screen.cols; ++c)
                term.shown[r][c] =
                    r + 1 < Screen.rows ? term.shown[r + 1][c] : ScreenCell{' ', 0x07};
    }
    for (; term.bells != Screen.bells; ++term.bells)
        TermPut("\a", 1);
    for (int r = 0; r < Screen.rows; ++r) {
        for (int c = 0; c < Screen.cols; ++c) {
            ScreenCell cell = Screen.cells[r][c];
            ScreenCell &shown = term.shown[r][c];
            if (cell.ch == shown.ch && cell.attr == shown.attr) continue;
            TermMoveTo(r, c);
            TermForeground(cell.attr & 0x0F);
            char glyph[3];
            TermPut(glyph, Cp437ToUtf8(cell.ch, glyph));
            shown = cell;
            // At the right edge terminals differ on where the cursor goes.
            term.col = c + 1 < Screen.cols ? c + 1 : -1;
        }
    }
    TermMoveTo(Screen.row, Screen.col);
    TermFlush();
}

static void StartTerminal() {
    int rows = 25, cols = 80;
    const char *noColor = getenv("NO_COLOR");
    noColour = noColor != 0 && noColor[0] != 0;
    ttyFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (ttyFd >= 0) {
        struct winsize size;
        if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            cols = size.ws_col;
        }
        // Only the controlling terminal answers for its foreground group.
        stdoutIsConsole = isatty(1) && tcgetpgrp(1) != -1;
    }
    screenUnseen = ttyFd < 0 && !isatty(1);
    ScreenReset(rows, cols);
    term.row = term.col = -1;
    term.fg = -1;
}

// ---- Screen --------------------------------------------------------------

void VideoSync() {
    TermSync();
}

// ---- The log ---------------------------------------------------------------

bool ScreenUnseen() {
    return screenUnseen;
}

void LogLine(const char *text, int length) {
    char line[3 * EMU_LOG_LINE + 1];
    if (length > EMU_LOG_LINE) length = EMU_LOG_LINE;
    int count = Cp437LineToUtf8(text, length, "\n", line);
    for (int at = 0; at < count;) {
        ssize_t wrote = write(2, line + at, (size_t)(count - at));
        if (wrote <= 0) break;
        at += (int)wrote;
    }
}

// ---- Files ---------------------------------------------------------------

int FileOpen(const char *name, FileMode mode) {
    return PosixFileOpen(name, mode);
}

int FileRead(int handle, char *buffer, int capacity) {
    return PosixFileRead(handle, buffer, capacity);
}

long FileLengthAtOpen(int handle) {
    return PosixFileLengthAtOpen(handle);
}

int FileWrite(int handle, const char *data, int length) {
    if (handle == kStdoutHandle && stdoutIsConsole) {
        // DOS's console device: the bytes move the same cursor the writer uses.
        ScreenTeletype(data, length);
        TermSync();
        return length;
    }
    return PosixFileWrite(handle, data, length);
}

int FileSeek(int handle, long offset) {
    return PosixFileSeek(handle, offset);
}

int FileClose(int handle) {
    return PosixFileClose(handle);
}

bool FileIsDevice(int handle) {
    return isatty(handle) != 0;
}

int FileDelete(const char *name) {
    return PosixFileDelete(name);
}

int FileRename(const char *from, const char *to) {
    return PosixFileRename(from, to);
}

int FileGetTime(int handle, FileTime *time) {
    return PosixFileGetTime(handle, time);
}

int FileSetTime(int handle, const FileTime *time) {
    return PosixFileSetTime(handle, time);
}

const char *FindFirst(const char *pattern) {
    return PosixFindFirst(pattern);
}

const char *FindNext() {
    return PosixFindNext();
}

bool FindFailed() {
    return PosixFindFailed();
}

int FileCommit(int handle) {
    return PosixFileCommit(handle);
}

bool FileInPlaceKeepsTime() {
    // A write stamps the inode at once; its time is set back only after.
    return false;
}

int FileTruncate(int handle) {
    return PosixFileTruncate(handle);
}

int FileTakeAccess(int handle, int like) {
    return PosixFileTakeAccess(handle, like);
}

long FileLength(const char *name) {
    return PosixFileLength(name);
}

SwapResult FileLink(const char *from, const char *to) {
    return PosixFileLink(from, to);
}

SwapResult FileSwapIn(const char *from, const char *to, const char *also) {
    return PosixFileSwapIn(from, to, also);
}

bool FileCanSwapIn(const char *to, const char *also) {
    return PosixFileCanSwapIn(to, also);
}

bool FileIsOwn(const char *name, const char *also) {
    return PosixFileIsOwn(name, also);
}

int FileSyncDirectory() {
    return PosixFileSyncDirectory();
}

const char *RunLock() {
    return PosixRunLock();
}

void HoldBreaks() {
    PosixHoldBreaks();
}

// ---- Process -------------------------------------------------------------

void OsExit(int status) {
    TermSync();
    if (ttyFd >= 0 && !noColour) {
        // The shell's prompt should not inherit the last colour.
        TermPut("\x1b[39m", 5);
        TermFlush();
    }
    PosixReleaseBreaks();
    _exit(status & 0xFF);
}

// What a Linux user tries first: --help and -h stand for /? wherever they
// are, and --version as the first argument writes the banner's first line
// to standard output and ends with 0, before the screen is touched.
static void TakeLinuxSwitches(int argc, char **argv) {
    static char help[] = "/?";
    if (argc >= 2 && strcmp(argv[1], "--version") == 0) {
        static const char kTitle[] = EMU_BANNER_TITLE "\n";
        PosixFileWrite(1, kTitle, (int)sizeof kTitle - 1);
        _exit(0);
    }
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) argv[i] = help;
}

int main(int argc, char **argv) {
    // A reader that went away makes a write fail, as on DOS; it does not end
    // the run, whose status the batch waits for.
    signal(SIGPIPE, SIG_IGN);
    TakeLinuxSwitches(argc, argv);
    StartTerminal();
    CaptureDosVersion();
    RunProgram(argc, argv);
}
