// Drop-file access: the search with the last match winning, the save-file
// name rule, and the three line loops every text file passes through.
#include "dropfile/access.h"

#include "dropfile/operations.h"
#include "frame/options.h"
#include "frame/report.h"
#include "frame/text.h"
#include "platform/os.h"
#include "platform/textio.h"

const char kOpenFailed[] = " ooops, couldn't open the %s file!\r\n\a\n";
const char kCreateFailed[] = " ooops, couldn't create the %s file!\r\n\a\n";
static const char kCloseFailed[] = " ooops, couldn't close the %s file!\r\n\a\n";
const char kNoDropFile[] = " darn, couldn't find a DORINFO1.DEF file!\r\n\a\n";

char DropFileName[kNameCapacity];
char SaveFileName[kNameCapacity];
char LineBuffer[kLineCapacity];
int LineLength;
Stream *DropStream;
Stream *SaveStream;
char AvatarSeen = 'n';
char AnsiAvatarSeen = 'n';

void FindLastMatch(const char *pattern, char *name) {
    for (const char *found = FindFirst(pattern); found != 0; found = FindNext())
        FormatText(name, kNameCapacity, "%s", found, 0, 0);
}

void FindDropFile(const char *message) {
    FindLastMatch("DORINFO?.DEF", DropFileName);
    if (DropFileName[0] == 0) ReportError(message, 0, kStatusFileFailure);
}

// Replaces the extension of the name in SaveFileName by ext (three
// characters), adding one when the name has none.
static void SetExtension(const char *ext) {
    int dot = 0;
    while (dot < kNameCapacity - 1 && SaveFileName[dot] != 0 && SaveFileName[dot] != '.')
        ++dot;
    // An 8.3 base name leaves room for ".xxx" and the terminator; nothing
    // longer can come from the search, and it is cut rather than overrun.
    if (dot > kNameCapacity - 5) dot = kNameCapacity - 5;
    SaveFileName[dot] = '.';
    for (int i = 0; i < 3; ++i)
        SaveFileName[dot + 1 + i] = ext[i];
    SaveFileName[dot + 4] = 0;
}

void MakeSaveFileName() {
    TextCopy(SaveFileName, kNameCapacity, DropFileName);
    SetExtension("$$$");
}

void MakeWorkFileName() {
    TextCopy(SaveFileName, kNameCapacity, DropFileName);
    // The letter takes the case of the name's first letter, so that a host
    // which keeps names as they are spelt pairs dorinfo1.def with
    // dorinfo1.$$r (and DORINFOa.DEF with DORINFOa.$$R).
    SetExtension(DropFileName[0] >= 'a' ? "$$r" : "$$R");
}

void ClearFileNames() {
    TextClear(DropFileName);
    TextClear(SaveFileName);
}

// 'y' while the drop file is being rewritten from SaveFileName, which holds
// its whole text until the rewrite is closed.
static char Rewriting = 'n';

void ReportDropFileKept(const char *format, const char *name) {
    // The message up to its "!", then where the text is.
    char opening[64];
    int i = 0;
    for (; format[i] != 0 && format[i] != '!' && i < (int)sizeof opening - 1; ++i)
        opening[i] = format[i];
    opening[i] = 0;
    const Segment line[] = {{kLightRed, opening, name},
                            {kLightRed, " - text kept in %s!\r\n\a\n", SaveFileName}};
    ReportAndExit(line, EMU_COUNT(line), 0, kStatusFileFailure);
}

// A failed step of an operation. During a rewrite the cut drop file gives
// way to the file that holds its whole text, which needs no free space, so
// that the drop file is as it was and no later run can copy the cut one.
static void FailStep(const char *format, const char *name) {
    if (Rewriting == 'y') {
        Rewriting = 'n';
        StreamCloseAll();
        if (FileDelete(DropFileName) != 0 || FileRename(SaveFileName, DropFileName) != 0)
            ReportDropFileKept(format, name);
    }
    ReportError(format, name, kStatusFileFailure);
}

Stream *OpenOrFail(const char *name, const char *mode, const char *failFormat) {
    Stream *stream = StreamOpen(name, mode);
    if (stream == 0) FailStep(failFormat, name);
    return stream;
}

// Closes stream and forgets its slot, which the next open may hand out
// again: a read failure is then never put down to a file closed before.
static int CloseSlot(Stream *stream) {
    if (DropStream == stream) DropStream = 0;
    if (SaveStream == stream) SaveStream = 0;
    return StreamClose(stream);
}

void CloseOrFail(Stream *stream, const char *name) {
    if (CloseSlot(stream) != 0) FailStep(kCloseFailed, name);
}

void DeleteOrFail(const char *name) {
    if (FileDelete(name) == 0) return;
    const Segment line[] = {{kLightRed, " could not remove "}, {kYellow, "%s\r\n\a\n", name}};
    ReportAndExit(line, EMU_COUNT(line), 0, kStatusFileFailure);
}

static FileTime dropFileTime;
static bool dropFileTimeKnown;

void NoteDropFileTime() {
    dropFileTimeKnown = StreamGetTime(DropStream, &dropFileTime);
}

void KeepDropFileTime(Stream *stream) {
    if (dropFileTimeKnown) StreamKeepTime(stream, &dropFileTime);
}

void CopyDropFileToSaveFile() {
    DropStream = OpenOrFail(DropFileName, "r", kOpenFailed);
    NoteDropFileTime();
    SaveStream = OpenOrFail(SaveFileName, "wo", kCreateFailed);
    // The copy bears the drop file's age too, so that a drop file put back
    // from it after a failed rewrite is as old as it was.
    KeepDropFileTime(SaveStream);
    if (CopyAllLines(DropStream, SaveStream) != 0)
        ReportError(kCloseFailed, DropFileName, kStatusFileFailure);
    CloseOrFail(SaveStream, SaveFileName);
}

void RewriteDropFile(int k, bool (*replace)(Stream *output)) {
    SaveStream = OpenOrFail(SaveFileName, "r", kOpenFailed);
    DropStream = OpenOrFail(DropFileName, "w", kCreateFailed);
    KeepDropFileTime(DropStream);
    Rewriting = 'y';
    CopyWithLineReplaced(SaveStream, DropStream, k, replace);
    CloseOrFail(DropStream, DropFileName);
    CloseOrFail(SaveStream, SaveFileName);
    Rewriting = 'n';
}

bool ReadPiece(Stream *input) {
    int length = StreamReadPiece(input, LineBuffer, kLineCapacity);
    if (length < 0) return false;
    LineLength = length;
    return true;
}

void WritePiece(Stream *output) {
    StreamWrite(output, LineBuffer, LineLength);
}

static void ClearPiece() {
    for (int i = 0; i < LineLength; ++i)
        LineBuffer[i] = 0;
    LineLength = 0;
}

void CheckRead(Stream *input) {
    if (!StreamFailed(input)) return;
    const char *name = input == SaveStream ? SaveFileName : DropFileName;
    FailStep(" ooops, couldn't read the %s file!\r\n\a\n", name);
}

bool ReadLinePiece(Stream *input) {
    bool read = ReadPiece(input);
    CheckRead(input);
    return read;
}

bool PieceEndsLine(const Stream *input) {
    return (LineLength > 0 && LineBuffer[LineLength - 1] == '\n') || StreamAtEnd(input);
}

// The loops count lines, not pieces: a piece that does not end its line is
// followed by the rest of the same line, which belongs to that line's
// number. They go piece by piece only as far as they count: past line k the
// rest is copied in blocks, the same bytes with far less work, and the
// counter can never wrap round to k again; an inspection stops there. The first
// piece of line k goes to replace when there is one, else to inspect; the
// rest of line k is then dropped, unless replace kept the piece as it was.
static void PassPieces(Stream *input, Stream *output, int k, void (*inspect)(),
                       bool (*replace)(Stream *output)) {
    unsigned short counter = 0;
    bool lineOpen = false; // the piece before did not end its line
    bool keepRest = true;  // the rest of line k follows it unchanged
    while (!StreamAtEnd(input) && (counter < k || lineOpen)) {
        bool continued = lineOpen;
        lineOpen = ReadLinePiece(input) && !PieceEndsLine(input);
        if (!continued && ++counter == k) {
            if (replace != 0)
                keepRest = replace(output);
            else
                inspect();
        } else if (output != 0 && (counter != k || keepRest)) {
            WritePiece(output);
        }
        ClearPiece();
    }
    // An inspection has seen all it looks at: what follows line k would be
    // read for nothing (a rewrite reads it, and any failure, again).
    if (output == 0) return;
    StreamCopyRest(input, output);
    CheckRead(input);
}

int CopyAllLines(Stream *input, Stream *output) {
    PassPieces(input, output, 0, 0, 0);
    return CloseSlot(input);
}

void InspectLines(Stream *input, int k, void (*inspect)()) {
    PassPieces(input, 0, k, inspect, 0);
}

void CopyWithLineReplaced(Stream *input, Stream *output, int k, bool (*replace)(Stream *output)) {
    PassPieces(input, output, k, 0, replace);
}

const char *EmulationName(char code) {
    switch (code) {
    case '0': return "ASCII/TTY";
    case '1': return "ANSI";
    case '2': return "AVATAR";
    case '3': return "ANSI/AVATAR";
    default: return "UNKNOWN";
    }
}
