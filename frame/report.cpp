// The report-line writer and the program's one failure path.
#include "frame/report.h"

#include "emuconf.h"
#include "frame/console.h"
#include "frame/text.h"
#include "platform/os.h"
#include "platform/textio.h"

// ---- The log line ----------------------------------------------------------
// A build without room for it (EMU_LOG_LINE 0: DOS) keeps none of this code.

enum { kLogCapacity = EMU_LOG_LINE > 0 ? EMU_LOG_LINE : 1 };

static struct {
    bool on;
    bool report; // a report line: its first blank only stood beside the bullet
    int length;
    char text[kLogCapacity];
} logLine;

void LogStart() {
    if (EMU_LOG_LINE > 0) logLine.on = ScreenUnseen();
}

// Hands the line gathered so far to the host, unless it holds only blanks.
static void LogEnd() {
    int from = logLine.report && logLine.length > 0 && logLine.text[0] == ' ' ? 1 : 0;
    int to = logLine.length;
    while (to > from && logLine.text[to - 1] == ' ')
        --to;
    if (to > from) LogLine(logLine.text + from, to - from);
    logLine.length = 0;
    logLine.report = false;
}

static void LogText(const char *bytes, int length) {
    for (int i = 0; i < length; ++i) {
        char c = bytes[i];
        if (c == '\n') {
            LogEnd();
            continue;
        }
        if (c == '\r' || c == '\a') continue;
        // The change notices draw an arrow after a hyphen: "->" in plain text.
        if (c == '\x10') c = '>';
        if (logLine.length < kLogCapacity) logLine.text[logLine.length++] = c;
    }
}

// ---- The screen ------------------------------------------------------------

void ConsoleText(int colour, const char *format, const char *text, int first, int second) {
    char formatted[EMU_SEGMENT_BUFFER];
    int length = FormatText(formatted, sizeof formatted, format, text, first, second);
    ConsoleSetColour(colour);
    ConsoleWrite(formatted, length);
    if (EMU_LOG_LINE > 0 && logLine.on) LogText(formatted, length);
}

void StdoutText(const char *text) {
    StdoutWrite(text);
}

void ReportLine(const Segment *segments, int count, const char *tail) {
    // A report line is a line of the log of its own, whatever came before it.
    if (EMU_LOG_LINE > 0 && logLine.on) LogEnd();
    ConsoleText(kWhite, "\xFE");
    // The bullet is no text: the log's line starts with the segments.
    if (EMU_LOG_LINE > 0 && logLine.on) {
        logLine.length = 0;
        logLine.report = true;
    }
    for (int i = 0; i < count; ++i) {
        const Segment &s = segments[i];
        ConsoleText(s.colour, s.format, s.text, s.first, s.second);
    }
    if (EMU_LOG_LINE > 0 && logLine.on) LogEnd();
    if (tail != 0) StdoutText(tail);
}

void ReportAndExit(const Segment *segments, int count, const char *tail, int status) {
    ReportLine(segments, count, tail);
    ProcessExit(status);
}

void ReportError(const char *format, const char *text, int status) {
    const Segment line[] = {{kLightRed, format, text}};
    ReportAndExit(line, EMU_COUNT(line), 0, status);
}
