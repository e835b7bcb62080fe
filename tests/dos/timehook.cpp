// TIMEHOOK.COM: runs a program with INT 21h hooked and logs its file calls
// to CALLS.BIN in the current directory, for the DOSBox tests, which see
// the times the program asks DOS for and gives DOS even where DOSBox keeps
// none. Usage: TIMEHOOK [/Rn] program [arguments]; with /Rn every read of
// the program's returns at most n bytes, as on a network drive. The
// errorlevel is the program's, 255 when it could not be run or the log not
// written.
#include "platform/dos/machine.h"
#include "tests/dos/call_log.h"

extern "C" {
// Points INT 21h at the logging handler of timehook.S.
void TimeHookInstall();
// Puts back the INT 21h handler TimeHookInstall found.
void TimeHookRemove();
// Runs the program at path with the command tail tail (a length byte, the
// text, CR) through EXEC; returns what 4Dh reports (the exit type in the
// high byte, the errorlevel in the low one), or -1 when EXEC fails.
int TimeHookRun(const char *path, const char *tail);
extern CallRecord TimeHookRecords[];
extern unsigned short TimeHookEnd; // the offset after the last record
extern unsigned short TimeHookDropped;
extern unsigned short TimeHookReadCap; // bytes a read asks DOS for at most; 0: any
}

enum { kTailText = 126 };
static char tail[kTailText + 2];

// Writes length bytes at data to handle; false unless all were written.
static bool WriteAll(unsigned short handle, const void *data, unsigned short length) {
    CallRegs regs = {0x4000, handle, length, Near(data), 0};
    return !DosInt21(&regs) && regs.ax == length;
}

// Writes text to standard error.
static void Say(const char *text) {
    unsigned short length = 0;
    while (text[length] != 0)
        ++length;
    WriteAll(2, text, length);
}

static bool WriteLog() {
    unsigned short bytes = (unsigned short)(TimeHookEnd - Near(TimeHookRecords));
    unsigned short header[2] = {(unsigned short)(bytes / sizeof(CallRecord)), TimeHookDropped};
    CallRegs create = {0x3C00, 0, 0, Near(EMU_CALL_LOG_NAME), 0};
    if (DosInt21(&create)) return false;
    bool ok =
        WriteAll(create.ax, header, sizeof header) && WriteAll(create.ax, TimeHookRecords, bytes);
    CallRegs close = {0x3E00, create.ax, 0, 0, 0};
    return !DosInt21(&close) && ok;
}

void DosStart() {
    int first = 1;
    const char *option = DosArgc > 1 ? DosArgv[1] : "";
    if (option[0] == '/' && (option[1] == 'R' || option[1] == 'r')) {
        for (const char *digit = option + 2; *digit >= '0' && *digit <= '9'; ++digit)
            TimeHookReadCap = (unsigned short)(TimeHookReadCap * 10 + (*digit - '0'));
        first = 2;
    }
    if (DosArgc < first + 1) {
        Say("usage: TIMEHOOK [/Rn] program [arguments]\r\n");
        DosExit(255);
    }
    // The arguments as one tail, each after a blank as COMMAND.COM passes
    // them; a tail too long for DOS is cut.
    int length = 0;
    for (int i = first + 1; i < DosArgc; ++i) {
        const char *c = DosArgv[i];
        if (length < kTailText) tail[1 + length++] = ' ';
        while (*c != 0 && length < kTailText)
            tail[1 + length++] = *c++;
    }
    tail[0] = (char)length;
    tail[1 + length] = '\r';

    // A .COM owns all free memory; the program needs it back. This one keeps
    // its 64 KB segment, the stack at the top of it.
    CallRegs shrink = {0x4A00, 0x1000, 0, 0, 0};
    if (DosInt21(&shrink)) {
        Say("TIMEHOOK: cannot free memory\r\n");
        DosExit(255);
    }
    TimeHookInstall();
    int result = TimeHookRun(DosArgv[first], tail);
    TimeHookRemove();
    bool logged = WriteLog();
    if (result < 0) Say("TIMEHOOK: cannot run the program\r\n");
    if (!logged) Say("TIMEHOOK: cannot write " EMU_CALL_LOG_NAME "\r\n");
    DosExit(result < 0 || !logged ? 255 : result & 0xFF);
}
