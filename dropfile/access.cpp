// Drop-file access: the search with the last match winning, the save-file
// name rule, and the three line loops every text file passes through.
#include "dropfile/access.h"

#include "dropfile/operations.h"
#include "dropfile/pending.h"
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
char WorkFileName[kNameCapacity];
char LineBuffer[kLineCapacity];
int LineLength;
Stream *DropStream;
Stream *SaveStream;
char AvatarSeen = 'n';
char AnsiAvatarSeen = 'n';

// What this run made that a failure takes away again, so that a failed run
// leaves the directory as it found it: 'y' while the work file, or a save
// file made in this run, is there and the drop file not yet rewritten.
static char workMade = 'n';
static char saveMade = 'n';

static const char kNoDirectory[] = " ooops, couldn't read the directory!\r\n\a\n";
const char kDirectoryNotKept[] = " ooops, couldn't write the directory!\r\n\a\n";
const char kNotUpdated[] = " ooops, could not update the %s file!\r\n\a\n";
static const char kReadFailed[] = " ooops, couldn't read the %s file!\r\n\a\n";
static const char kLeftOut[] =
    " ooops, the %s file holds a stray CR or Ctrl-Z - left as it is!\r\n\a\n";
static const char kWriteFailed[] = " ooops, couldn't write the %s file!\r\n\a\n";

// Before a failure is reported, whatever the run made goes again.
static void TakeBackWhatWasMade() {
    StreamCloseAll();
    DropStream = SaveStream = 0;
    if (workMade == 'y') FileDelete(WorkFileName);
    if (saveMade == 'y') FileDelete(SaveFileName);
    workMade = saveMade = 'n';
}

static void FailStep(const char *format, const char *name) {
    TakeBackWhatWasMade();
    ReportError(format, name, kStatusFileFailure);
}

// The length of name's part before its extension's dot.
static int BaseLength(const char *name) {
    int dot = 0;
    while (dot < kNameCapacity - 1 && name[dot] != 0 && name[dot] != '.')
        ++dot;
    return dot;
}

// FindLastMatch, keeping only the names that are base's but for the
// extension, spelt alike (all of them when base is 0): another node's file,
// or one of the same name in another case, is not base's.
void FindOwnMatch(const char *pattern, char *name, const char *base) {
    int length = base != 0 ? BaseLength(base) : 0;
    for (const char *found = FindFirst(pattern); found != 0; found = FindNext())
        if (base == 0 || (BaseLength(found) == length && TextEqualN(found, base, length)))
            FormatText(name, kNameCapacity, "%s", found, 0, 0);
    if (FindFailed()) FailStep(kNoDirectory, 0);
}

void FindLastMatch(const char *pattern, char *name) {
    FindOwnMatch(pattern, name, 0);
}

bool FileIsThere(const char *name) {
    char found[kNameCapacity];
    found[0] = 0;
    FindOwnMatch(name, found, name);
    return found[0] != 0;
}

void FindDropFile(const char *message) {
    FindLastMatch("DORINFO?.DEF", DropFileName);
    if (DropFileName[0] == 0) ReportError(message, 0, kStatusFileFailure);
}

bool FindMatchAt(const char *pattern, int place, char *name) {
    const char *found = FindFirst(pattern);
    for (int i = 0; found != 0 && i < place; ++i)
        found = FindNext();
    if (FindFailed()) FailStep(kNoDirectory, 0);
    if (found != 0) FormatText(name, kNameCapacity, "%s", found, 0, 0);
    return found != 0;
}

// name = from with the extension ext (three characters), one added when
// from has none.
static void DeriveName(char *name, const char *from, const char *ext) {
    TextCopy(name, kNameCapacity, from);
    int dot = BaseLength(name);
    // An 8.3 base name leaves room for ".xxx" and the terminator; nothing
    // longer can come from the search, and it is cut rather than overrun.
    if (dot > kNameCapacity - 5) dot = kNameCapacity - 5;
    name[dot] = '.';
    for (int i = 0; i < 3; ++i)
        name[dot + 1 + i] = ext[i];
    name[dot + 4] = 0;
}

void MakeSaveFileName() {
    DeriveName(SaveFileName, DropFileName, "$$$");
}

// The letter takes the case of the name's first letter, so that a host
// which keeps names as they are spelt pairs dorinfo1.def with dorinfo1.$$r
// (and DORINFOa.DEF with DORINFOa.$$R).
static void DeriveOwnName(char *name, const char *from, char letter) {
    char ext[4] = {'$', '$', (char)(from[0] >= 'a' ? letter - 'A' + 'a' : letter), 0};
    DeriveName(name, from, ext);
}

void MakeWorkFileName() {
    DeriveOwnName(WorkFileName, DropFileName, 'R');
}

void ClearFileNames() {
    TextClear(DropFileName);
    TextClear(SaveFileName);
    TextClear(WorkFileName);
}

void ReportTextKept(const char *name, const char *place) {
    StreamCloseAll();
    const Segment line[] = {{kLightRed, " ooops, could not update the %s file", name},
                            {kLightRed, " - text kept in %s!\r\n\a\n", place}};
    ReportAndExit(line, EMU_COUNT(line), 0, kStatusFileFailure);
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
    TakeBackWhatWasMade();
    const Segment line[] = {{kLightRed, " could not remove "}, {kYellow, "%s\r\n\a\n", name}};
    ReportAndExit(line, EMU_COUNT(line), 0, kStatusFileFailure);
}

static FileTime dropFileTime;
static bool dropFileTimeKnown;

void OpenDropFile() {
    DropStream = OpenOrFail(DropFileName, "u", kOpenFailed);
    dropFileTimeKnown = StreamGetTime(DropStream, &dropFileTime);
}

bool OpenDropFileToLook() {
    DropStream = StreamOpen(DropFileName, "u");
    bool writable = DropStream != 0;
    if (!writable) DropStream = OpenOrFail(DropFileName, "rk", kOpenFailed);
    dropFileTimeKnown = StreamGetTime(DropStream, &dropFileTime);
    return writable;
}

// The length of the new text at the front of the finished work file when it
// goes in through a pending copy; -1 when the host swaps it in whole.
static long pendingLength = -1;

void WriteWorkFile(Stream *input, int k, bool (*replace)(Stream *output), bool newText) {
    MakeWorkFileName();
    // Known before a byte is written: a new text the host cannot swap in
    // whole goes in through a pending copy, which carries the record of the
    // text it goes over.
    MakeSaveFileName();
    bool pending = newText && !FileCanSwapIn(DropFileName, SaveFileName);
    pendingLength = -1;
    Stream *work = OpenOrFail(WorkFileName, "w", kCreateFailed);
    workMade = 'y';
    // A file made from the drop file is as private, and as old, as it is.
    if (StreamTakeAccess(work, input) != 0) FailStep(kCreateFailed, WorkFileName);
    if (dropFileTimeKnown) StreamKeepTime(work, &dropFileTime);
    CopyWithLineReplaced(input, work, k, replace);
    if (pending) {
        pendingLength = StreamWritten(work);
        if (!WritePendingRecord(work, DropFileName, pendingLength))
            FailStep(kReadFailed, DropFileName);
    }
    if (StreamFinish(work, WorkFileName) != 0) FailStep(kWriteFailed, WorkFileName);
}

Stream *KeepDropFileAsSaveFile() {
    // The new save file is made whole and durable before it takes the name:
    // a second name of the drop file, which costs nothing to make, or else a
    // copy under the work file's name. A save file there before (an earlier
    // caller's) stays until then, so that a failure on the way leaves it as
    // it was: where there is one, the second name too is made under the
    // work file's name and renamed.
    MakeWorkFileName();
    bool replacing = FileIsThere(SaveFileName);
    SwapResult linked = FileLink(DropFileName, replacing ? WorkFileName : SaveFileName);
    if (linked == kSwapFailed) FailStep(kCreateFailed, SaveFileName);
    Stream *bytes = 0;
    if (linked == kSwapDone) {
        if (replacing)
            workMade = 'y';
        else
            saveMade = 'y';
        // A second name keeps the bytes, not their being on the disk: the
        // original goes out before the drop file's name is given up.
        if (StreamCommit(DropStream) != 0) FailStep(kWriteFailed, DropFileName);
    } else {
        bytes = OpenOrFail(DropFileName, "rb", kOpenFailed);
        WriteWorkFile(bytes, 0, 0, false);
    }
    if (workMade == 'y') {
        // Until the new one has its name, the drop file itself still holds
        // the text the old one kept.
        if (replacing) DeleteOrFail(SaveFileName);
        if (FileRename(WorkFileName, SaveFileName) != 0)
            FailStep(linked == kSwapDone ? kCreateFailed : kNotUpdated, SaveFileName);
        workMade = 'n';
    }
    saveMade = 'y';
    if (FileSyncDirectory() != 0) FailStep(kDirectoryNotKept, 0);
    return bytes;
}

bool PatchedDropFile(Stream *bytes, int k, bool (*replace)(Stream *output)) {
    // Where a crash could leave the new code with the time of its write,
    // only a pending file, which the next run finishes, keeps the time.
    if (!FileInPlaceKeepsTime()) {
        CloseOrFail(bytes, DropFileName);
        return false;
    }
    if (StreamRewind(bytes) != 0) FailStep(kOpenFailed, DropFileName);
    Stream *change = StreamCompareTo(bytes);
    CopyWithLineReplaced(DropStream, change, k, replace);
    StreamDifference difference;
    int differ = StreamCloseComparison(change, &difference);
    CheckRead(bytes);
    CloseOrFail(bytes, DropFileName);
    // Nothing to write: the drop file holds the new text already.
    if (differ == 0) {
        CloseOrFail(DropStream, DropFileName);
        return true;
    }
    if (differ != 1) {
        StreamRewind(DropStream);
        CheckRead(DropStream);
        return false;
    }
    // From here the save file is this run's result too: it holds the old
    // text, whatever the write leaves of the drop file.
    saveMade = 'n';
    if (dropFileTimeKnown) StreamKeepTime(DropStream, &dropFileTime);
    Stream *drop = DropStream;
    DropStream = 0;
    if (StreamFinishPatched(drop, &difference, DropFileName) != 0)
        ReportTextKept(DropFileName, SaveFileName);
    return true;
}

// Copies the new text at the front of the pending file (length bytes) over
// target in place and deletes it, giving target the noted time of the drop
// file (known: this run's rewrite), or else the pending file's own, which
// the rewrite gave it. A failure leaves it for the next run to finish and
// ends with status 2.
static void CopyPendingOver(const char *pending, const char *target, bool known, long length) {
    Stream *input = StreamOpen(pending, "ro");
    if (input == 0) ReportTextKept(target, pending);
    StreamLimit(input, length);
    Stream *output = StreamOpen(target, "o");
    if (output == 0) ReportTextKept(target, pending);
    if (!known) known = StreamGetTime(input, &dropFileTime);
    if (known) StreamKeepTime(output, &dropFileTime);
    StreamCopyRest(input, output);
    if (StreamFailed(input) || StreamFinish(output, target) != 0) ReportTextKept(target, pending);
    StreamClose(input);
    DeleteOrFail(pending);
    // A pending file that came back after a power cut would be copied again,
    // over whatever drop file the BBS has written since.
    if (FileSyncDirectory() != 0) ReportError(kDirectoryNotKept, 0, kStatusFileFailure);
}

void PutWorkFileInPlace() {
    // A save file /I made as a second name of the drop file keeps the old
    // text when the new one takes the drop file's name.
    if (pendingLength < 0) {
        if (FileSwapIn(WorkFileName, DropFileName, SaveFileName) != kSwapDone)
            FailStep(kNotUpdated, DropFileName);
        workMade = saveMade = 'n';
        return;
    }
    // The drop file keeps its entry only when written over in place. Its
    // new text first takes the name that says it is whole, durably, so
    // that a crash in the copy leaves what finishes it.
    char pending[kNameCapacity];
    DeriveOwnName(pending, DropFileName, 'C');
    if (FileRename(WorkFileName, pending) != 0) FailStep(kNotUpdated, DropFileName);
    workMade = saveMade = 'n';
    if (FileSyncDirectory() != 0) ReportTextKept(DropFileName, pending);
    CopyPendingOver(pending, DropFileName, dropFileTimeKnown, pendingLength);
}

void FinishInterruptedRewrites() {
    for (;;) {
        ClearFileNames();
        FindLastMatch("DORINFO?.$$C", WorkFileName);
        if (WorkFileName[0] == 0) break;
        FindOwnMatch("DORINFO?.DEF", DropFileName, WorkFileName);
        // Only the drop file the copy was made for takes its text: one the
        // BBS has written since, or taken away, is another caller's, and a
        // file that is no leftover of this program's is never read.
        long length = DropFileName[0] != 0 ? PendingTextFor(WorkFileName, DropFileName) : -1;
        if (length == -2) ReportTextKept(DropFileName, WorkFileName);
        if (length < 0) {
            DeleteOrFail(WorkFileName);
            continue;
        }
        const Segment line[] = {{kLightGrey, " finishing the rewrite of "},
                                {kLightGreen, "%s", DropFileName},
                                {kLightGrey, " a run before left undone\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
        CopyPendingOver(WorkFileName, DropFileName, false, length);
    }
    // A work file left over was never finished; the file it was to replace
    // is whole.
    for (;;) {
        FindLastMatch("DORINFO?.$$R", WorkFileName);
        if (WorkFileName[0] == 0) break;
        DeleteOrFail(WorkFileName);
        TextClear(WorkFileName);
    }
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
    FailStep(kReadFailed, name);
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
    bool leftOut = StreamCopyRest(input, output);
    CheckRead(input);
    // A copy of the drop file gives back every byte but line k's: text mode
    // would join lines at a CR that ends one, or drop what follows a Ctrl-Z.
    if (leftOut && input == DropStream) FailStep(kLeftOut, DropFileName);
}

void InspectLines(Stream *input, int k, void (*inspect)()) {
    PassPieces(input, 0, k, inspect, 0);
}

void CopyWithLineReplaced(Stream *input, Stream *output, int k, bool (*replace)(Stream *output)) {
    PassPieces(input, output, k, 0, replace);
}

void WriteLineEnd(Stream *input, Stream *output) {
    // The line written in place of a last line without an end ends where the
    // file does, as that one did.
    if (LineLength > 0 && LineBuffer[LineLength - 1] != '\n' && StreamAtEnd(input)) return;
    const char *end = StreamLineEnd(input);
    StreamWrite(output, end, end[1] == 0 ? 1 : 2);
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
