// The Windows target: a console program that behaves as the DOS one in a
// Windows NT DOS box (DOS 5.00, no DESQview, no Windows answer to the DOS
// probes), with the DOS file services over Win32 and the screen kept as a
// cell model that is mirrored to the console.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "frame/host.h"
#include "frame/run.h"
#include "platform/hosted/screen_model.h"
#include "platform/os.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/win32_files.h"

// ---- Files ---------------------------------------------------------------

int FileOpen(const char *name, FileMode mode) {
    return Win32FileOpen(name, mode);
}

int FileRead(int handle, char *buffer, int capacity) {
    return Win32FileRead(handle, buffer, capacity);
}

int FileWrite(int handle, const char *data, int length) {
    if (handle == kStdoutHandle && ConsoleScreenIsStdout()) {
        // DOS's console device: the bytes move the same cursor the writer uses.
        for (int i = 0; i < length; ++i)
            ScreenTeletype((unsigned char)data[i]);
        ConsoleScreenSync();
        return length;
    }
    return Win32FileWrite(handle, data, length);
}

int FileSeek(int handle, long offset) {
    return Win32FileSeek(handle, offset);
}

int FileClose(int handle) {
    return Win32FileClose(handle);
}

bool FileIsDevice(int handle) {
    return Win32FileIsDevice(handle);
}

int FileDelete(const char *name) {
    return Win32FileDelete(name);
}

int FileRename(const char *from, const char *to) {
    return Win32FileRename(from, to);
}

const char *FindFirst(const char *pattern) {
    return Win32FindFirst(pattern);
}

const char *FindNext() {
    return Win32FindNext();
}

// ---- Host probes: what an NT DOS box answers -----------------------------

void HostInt21(Registers *regs) {
    if ((regs->ax >> 8) == 0x30)
        regs->ax = 0x0005;
    else if (regs->ax == 0x2B01)
        regs->ax = 0x2BFF;
}

void HostInt2F(Registers *regs) {
    // NT's DOS box leaves both calls unanswered: 4680h stays not 0 and
    // 1600h leaves AL 00h, so no Windows line is written.
    (void)regs;
}

// ---- Process -------------------------------------------------------------

void OsExit(int status) {
    ConsoleScreenSync();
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
