// /R and /R-: put the error-free marker "-R" in front of line 5's first comma,
// or take it out, when EXITINFO.BBS says the connection is error-free.
#include "dropfile/access.h"
#include "dropfile/operations.h"
#include "frame/options.h"
#include "frame/report.h"
#include "frame/text.h"
#include "platform/textio.h"

// EXITINFO.BBS keeps the error-correction flag of the call at offset 1971
// of the RemoteAccess 2.x record (2363 bytes). Two other layouts are known
// by their exact size and keep it elsewhere: the RemoteAccess 1.x record,
// the older 476-byte record with its 1017-byte extension, and the QuickBBS
// 2.75 record (one package writes a byte more), whose MNP connect flag says
// the same. The older records of 452 to 476 bytes hold no such flag.
static const long kErrorFreeOffset = 1971;

struct ExitInfoLayout {
    long size;   // the record's exact size in bytes
    long offset; // its error-free flag
};
static const ExitInfoLayout kOtherLayouts[] = {{1493, 1182}, {902, 650}, {903, 650}};

// The error-free byte of the record in stream: 0 to 255, or -1 when the
// file has no byte where its layout keeps the flag.
static short ReadErrorFreeByte(Stream *stream) {
    int byte = StreamReadByteAt(stream, kErrorFreeOffset);
    if (byte >= 0) return (short)byte;
    // Shorter than the RemoteAccess 2.x record: its size tells its layout.
    for (int i = 0; i < EMU_COUNT(kOtherLayouts); ++i) {
        const ExitInfoLayout &layout = kOtherLayouts[i];
        if (StreamReadByteAt(stream, layout.size - 1) >= 0 &&
            StreamReadByteAt(stream, layout.size) < 0)
            return (short)StreamReadByteAt(stream, layout.offset);
    }
    return -1;
}

static Stream *ExitInfoStream;
static short ErrorFreeByte;

// The parts of line 5 in front of the marker and behind it, and the line
// built from them. Both rules measure the same parts: the tail starts at the
// comma the marker stands in front of, so whatever /R writes, /R- can take
// out. Each holds bytes with their count, so zero bytes inside survive.
enum { kHeadCapacity = 20, kTailCapacity = 21, kRebuiltCapacity = 60 };
static char HeadPart[kHeadCapacity];
static char TailPart[kTailCapacity];
static char RebuiltLine[kRebuiltCapacity];
static int headLength, tailLength, rebuiltLength;

// Index of the first c among the piece's first end characters, or -1.
static int FindBeforeLineEnd(char c, int lineEnd) {
    for (int i = 0; i < lineEnd; ++i)
        if (LineBuffer[i] == c) return i;
    return -1;
}

// Takes LineBuffer[from, to) into part, when it fits the part's capacity.
static bool TakePart(char *part, int capacity, int *length, int from, int to) {
    if (to - from > capacity - 1) return false;
    *length = 0;
    for (int i = from; i < to; ++i)
        part[(*length)++] = LineBuffer[i];
    part[*length] = 0;
    return true;
}

// Where the line end of the piece in LineBuffer starts (its CR LF or its
// LF), or -1 when the piece holds none.
static int lineEndAt;
static int FindLineEnd() {
    lineEndAt = FindBeforeLineEnd('\n', LineLength);
    if (lineEndAt > 0 && LineBuffer[lineEndAt - 1] == '\r') --lineEndAt;
    return lineEndAt;
}

static void Append(const char *bytes, int length) {
    for (int i = 0; i < length && rebuiltLength < kRebuiltCapacity - 1; ++i)
        RebuiltLine[rebuiltLength++] = bytes[i];
    RebuiltLine[rebuiltLength] = 0;
}

static void WriteRebuiltLine(Stream *output, const char *marker) {
    rebuiltLength = 0;
    Append(HeadPart, headLength);
    Append(marker, TextLength(marker));
    Append(TailPart, tailLength);
    // The line keeps the end it had.
    Append(LineBuffer + lineEndAt, LineLength - lineEndAt);
    StreamWrite(output, RebuiltLine, rebuiltLength);
}

// I1 and I2: " changing DORINFO1.DEF to support ..." and " current ... already supports ...".
static void ReportSupport(const char *before, const char *after, const char *tail) {
    const Segment line[] = {{kLightGrey, before},
                            {kLightGreen, "%s", DropFileName},
                            {kLightGrey, after},
                            {kYellow, "Error Free connection"},
                            {kLightGrey, " "}};
    ReportLine(line, EMU_COUNT(line), tail);
}

static void Warn(const char *format) {
    const Segment line[] = {{kLightRed, format, DropFileName}, {kLightGrey, " "}};
    ReportLine(line, EMU_COUNT(line), "\n");
}

// A line 5 the rules cannot split is kept whole and said so.
static bool KeepUnsplittable(Stream *output) {
    WritePiece(output);
    Warn(" warning - can't make out line 5 of %s - left as it is!\r\n\a");
    return true;
}

// Both rules return false when they wrote a rebuilt line 5, true when they
// wrote the piece as it came, so that the rest of a long line follows it.
static bool InsertMarker(Stream *output) {
    FindLineEnd();
    int comma = lineEndAt < 0 ? -1 : FindBeforeLineEnd(',', lineEndAt);
    if (comma <= 0) return KeepUnsplittable(output);
    if (LineBuffer[comma - 1] != 'D') {
        WritePiece(output);
        ReportSupport(" current ", " already supports ", "\n\a\n");
        return true;
    }
    if (!TakePart(HeadPart, kHeadCapacity, &headLength, 0, comma) ||
        !TakePart(TailPart, kTailCapacity, &tailLength, comma, lineEndAt))
        return KeepUnsplittable(output);
    WriteRebuiltLine(output, "-R");
    ReportSupport(" changing ", " to support ", "\n\n");
    return false;
}

static bool RemoveMarker(Stream *output) {
    if (FindLineEnd() < 0) return KeepUnsplittable(output);
    int hyphen = FindBeforeLineEnd('-', lineEndAt);
    if (hyphen < 0) {
        // Without a hyphen the line goes out as it came in.
        WritePiece(output);
        Warn(" warning - EXITINFO.BBS indicates error-correction, %s does not!\r\n\a");
        return true;
    }
    // The hyphen and the character behind it go; a hyphen at the line end
    // would take the line end with it.
    if (hyphen + 1 == lineEndAt || !TakePart(HeadPart, kHeadCapacity, &headLength, 0, hyphen) ||
        !TakePart(TailPart, kTailCapacity, &tailLength, hyphen + 2, lineEndAt))
        return KeepUnsplittable(output);
    WriteRebuiltLine(output, "");
    const Segment line[] = {{kLightGrey, " changing "}, {kLightGreen, "%s", DropFileName},
                            {kLightGrey, " to "},       {kWhite, "NOT"},
                            {kLightGrey, " support "},  {kYellow, "Error Free connection"},
                            {kLightGrey, " "}};
    ReportLine(line, EMU_COUNT(line), "\n\n");
    return false;
}

void MarkErrorFree() {

    ExitInfoStream = StreamOpen("EXITINFO.BBS", "rb");
    if (ExitInfoStream == 0)
        ReportError(" ack - could not open EXITINFO.BBS file!\r\n\a\n", 0, kStatusFileFailure);
    ErrorFreeByte = ReadErrorFreeByte(ExitInfoStream);
    bool readFailed = StreamFailed(ExitInfoStream);
    if (StreamClose(ExitInfoStream) != 0)
        ReportError(" uhhh - could not close EXITINFO.BBS file!\r\n\a\n", 0, kStatusFileFailure);
    if (readFailed)
        ReportError(" uhhh - could not read EXITINFO.BBS file!\r\n\a\n", 0, kStatusFileFailure);

    // A file too short to hold the byte says nothing of error correction.
    if (ErrorFreeByte == 0 || ErrorFreeByte == -1) {
        const Segment line[] = {
            {kLightGrey, " current connection is NOT error free - no change needed\r\n\n", 0}};
        ReportLine(line, EMU_COUNT(line));
        ExitStatus = 0;
        return;
    }

    FindDropFile(kNoDropFile);
    OpenDropFile();
    WriteWorkFile(DropStream, 5, OptionFlags.errorFreeRemove == 'y' ? RemoveMarker : InsertMarker,
                  true);
    CloseOrFail(DropStream, DropFileName);
    PutWorkFileInPlace();
    ExitStatus = 3;
}
