// The Windows target: a console program that behaves as the DOS one in a
// Windows NT DOS box, whose probes answer as a plain DOS 5.00 does
// (hosted/dos5_probes.cpp), with the DOS file services over Win32
// (win32_files.cpp) and the screen kept as a cell model that is mirrored to
// the console (console_screen.cpp). Here: the log's line, the command line,
// the entry and the exit.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "emuconf.h"
#include "frame/host.h"
#include "frame/run.h"
#include "platform/hosted/cp437.h"
#include "platform/hosted/run_lock.h"
#include "platform/os.h"
#include "platform/windows/console_screen.h"

// ---- The log ---------------------------------------------------------------

// A line a Windows log takes: CR LF at its end. Without a standard error
// (a service that gave none) the write fails and nothing is said.
void LogLine(const char *text, int length) {
    char line[3 * EMU_LOG_LINE + 2];
    if (length > EMU_LOG_LINE) length = EMU_LOG_LINE;
    int count = Cp437LineToUtf8(text, length, "\r\n", line);
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    for (int at = 0; at < count;) {
        DWORD wrote = 0;
        if (!WriteFile(error, line + at, (DWORD)(count - at), &wrote, 0) || wrote == 0) break;
        at += (int)wrote;
    }
}

// ---- Process -------------------------------------------------------------

// ---- One run at a time -----------------------------------------------------

const char *RunLock() {
    // A mutex named after the directory: it goes with the process, and one
    // whose holder died is handed on. One that cannot be had keeps no
    // second run out, so the run stops before its first file step.
    char name[MAX_PATH + 16] = "Global\\EMUSHIFT:";
    int at = lstrlenA(name);
    DWORD length = GetCurrentDirectoryA(MAX_PATH, name + at);
    if (length == 0 || length >= MAX_PATH) return kRunLockRefused;
    // Names are the same whatever their case; a backslash is no part of a
    // mutex's name.
    for (char *c = name + at; *c != 0; ++c)
        *c = *c == '\\' ? '/' : (*c >= 'a' && *c <= 'z') ? (char)(*c - 'a' + 'A') : *c;
    HANDLE lock = CreateMutexA(0, FALSE, name);
    if (lock == 0) lock = CreateMutexA(0, FALSE, name + 7); // "Global\\" refused: this session's
    if (lock == 0) return kRunLockRefused;
    DWORD waited = WaitForSingleObject(lock, 1000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return 0;
    return waited == WAIT_TIMEOUT ? kRunLockHeld : kRunLockRefused;
}

static volatile LONG breakHeld;

static BOOL WINAPI HoldBreak(DWORD) {
    InterlockedExchange(&breakHeld, 1);
    return TRUE;
}

void HoldBreaks() {
    SetConsoleCtrlHandler(HoldBreak, TRUE);
}

void OsExit(int status) {
    ConsoleScreenSync();
    // A Ctrl-C held back ends the process as it would have.
    if (breakHeld != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
    ExitProcess((UINT)(status & 0xFF));
}

// ---- The command line ----------------------------------------------------
// Split as DOS splits a command tail, at blanks and tabs, with no quoting,
// so a batch line gives the same arguments as it does to the DOS program.
// Only the program's own name follows Windows's rule (it may be quoted).

enum { kCommandLine = 32768, kArguments = kCommandLine / 2 + 1 };
static char commandLine[kCommandLine];
static char *arguments[kArguments + 1];

static bool Blank(char c) {
    return c == ' ' || c == '\t';
}

static int SplitCommandLine() {
    const char *from = GetCommandLineA();
    int length = 0;
    while (from[length] != 0 && length < kCommandLine - 1) {
        commandLine[length] = from[length];
        ++length;
    }
    commandLine[length] = 0;
    char *p = commandLine;
    int count = 0;
    arguments[count++] = p;
    if (*p == '"') {
        arguments[0] = ++p;
        while (*p != 0 && *p != '"')
            ++p;
    } else {
        while (*p != 0 && !Blank(*p))
            ++p;
    }
    if (*p != 0) *p++ = 0;
    for (;;) {
        while (Blank(*p))
            ++p;
        if (*p == 0 || count == kArguments) break;
        arguments[count++] = p;
        while (*p != 0 && !Blank(*p))
            ++p;
        if (*p != 0) *p++ = 0;
    }
    arguments[count] = 0;
    return count;
}

int main() {
    ConsoleScreenStart();
    int count = SplitCommandLine();
    CaptureDosVersion();
    RunProgram(count, arguments);
}
