// The report-line writer and the program's one failure path.
#include "frame/report.h"

#include "emuconf.h"
#include "frame/console.h"
#include "frame/text.h"
#include "platform/textio.h"

// Formats each piece of text into a local buffer and hands it to the console writer by length.
// ReportLine builds a message from such pieces, and ReportError wraps a single red piece and
// passes it through ReportAndExit, which ends the process.
void ConsoleText(int colour, const char *format, const char *text, int first, int second) {
    char formatted[EMU_SEGMENT_BUFFER];
    int length = FormatText(formatted, sizeof formatted, format, text, first, second);
    ConsoleSetColour(colour);
    ConsoleWrite(formatted, length);
}

void StdoutText(const char *text) {
    StdoutWrite(text);
}

void ReportLine(const Segment *segments, int count, const char *tail) {
    ConsoleText(kWhite, "\xFE");
    for (int i = 0; i < count; ++i) {
        const Segment &s = segments[i];
        ConsoleText(s.colour, s.format, s.text, s.first, s.second);
    }
    // The tail alone goes to standard output, so it follows a redirection while the segments stay
    // on the screen.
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
