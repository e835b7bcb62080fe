// Report lines: the bullet glyph, coloured segments and an optional tail on
// standard output. Every message of the program is written through here,
// and, where nobody sees the screen, to the host's log as plain lines.
#ifndef EMUSHIFT_FRAME_REPORT_H
#define EMUSHIFT_FRAME_REPORT_H

#include "emuport.h"

// Colours the messages use.
enum {
    kCyan = 3,
    kLightGrey = 7,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15
};

// One coloured piece of a message. format takes "%s" from text and up to two
// "%d" from first and second, in that order; an initialiser that leaves them
// out sets them to 0.
struct Segment {
    int colour;
    const char *format;
    const char *text;
    int first;
    int second;
};

// From here to the exit, where nobody sees the screen (ScreenUnseen), the
// text written through ConsoleText and ReportLine also goes to the host's
// log (LogLine), a plain line at a time: a report line is one line, its
// segments' texts in order, without the bullet and the blank that follows
// it; console text (the usage screen, the display's fields) is a line for
// each of its line feeds. Carriage returns, line feeds and bells are left
// out, the arrow glyph 0x10 becomes ">" (so " -\x10 " reads " -> "), blanks
// at a line's end go, and a line of blanks alone is no line. The run starts
// it after the banner, which says nothing of the run.
void LogStart();

// Sets colour and writes the formatted text through the console writer.
void ConsoleText(int colour, const char *format, const char *text = 0, int first = 0,
                 int second = 0);

// Writes text through the standard output stream.
void StdoutText(const char *text);

// Writes the bullet in colour 15, the count segments, then tail (if not 0)
// through standard output. The last segment's colour stays in force.
// Callers count an array of segments with EMU_COUNT.
void ReportLine(const Segment *segments, int count, const char *tail = 0);

// ReportLine, then ends the process at once with status.
EMU_NORETURN void ReportAndExit(const Segment *segments, int count, const char *tail, int status);

// An error report: one colour-12 segment, no tail, then the process exit.
EMU_NORETURN void ReportError(const char *format, const char *text, int status);

#endif
