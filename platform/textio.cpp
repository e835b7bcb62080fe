// Block-buffered streams over os.h handles with DOS text-mode rules, the
// standard output stream, and the process exit that writes them all out.
#include "platform/textio.h"

#include "emuconf.h"
#include "emuport.h"
#include "platform/os.h"

struct Stream {
    int handle;
    bool inUse;
    bool writing;
    bool text;      // reading: CRs dropped, Ctrl-Z ends the data
    bool keepEnds;  // reading text: a CR directly before an LF stays
    bool inPlace;   // writing over an existing file: cut where it ends
    bool atEnd;     // a read found no more data, met Ctrl-Z, or failed
    bool failed;    // a read or a write failed
    bool pendingCr; // keepEnds: a CR ended the block, the next byte decides
    bool crStored;  // keepEnds: the byte stored last was a kept CR
    bool crLf;      // the last line read whole ended in CR LF
    bool leftOut;   // reading text: a byte of the file was not delivered
    bool keepTime;
    bool fromStart;              // reading: nothing read since the open or the rewind
    bool whole;                  // reading: the buffer holds the file from start to end
    long at;                     // reading: the file's offset past the bytes in buffer
    long limit;                  // reading: where the data ends; -1: at the file's end
    FileTime time;               // given to the file when it is finished or closed
    long written;                // bytes the host took; a comparison's bytes compared
    Stream *against;             // a comparison: what the bytes written are held to
    int differences;             // a comparison's bytes that differed, up to two
    StreamDifference difference; // the first of them
    int start;                   // next unread byte in buffer
    int fill;                    // bytes held in buffer
    char buffer[EMU_STREAM_BUFFER];
};

enum { kStreamSlots = 3 };
static Stream streams[kStreamSlots];

struct StdoutState {
    bool ready;
    bool device;
    int fill;
    char buffer[EMU_STDOUT_BUFFER];
};
static StdoutState out;

static Stream *FreeSlot() {
    for (int i = 0; i < kStreamSlots; ++i)
        if (!streams[i].inUse) return &streams[i];
    return 0;
}

Stream *StreamCompareTo(Stream *against) {
    Stream *stream = FreeSlot();
    if (stream == 0) return 0;
    stream->inUse = true;
    stream->writing = false;
    stream->failed = false;
    stream->against = against;
    stream->written = 0;
    stream->differences = 0;
    return stream;
}

static bool StartOver(Stream *stream);

Stream *StreamOpen(const char *name, const char *mode) {
    Stream *stream = FreeSlot();
    if (stream == 0) return 0;
    const char kind = mode[0];
    FileMode fileMode = kind == 'r'   ? (mode[1] == 'o' ? kFileReadOwn : kFileRead)
                        : kind == 'w' ? kFileCreateOwn
                                      : kFileUpdate;
    int handle = FileOpen(name, fileMode);
    if (handle < 0) return 0;
    stream->handle = handle;
    stream->inUse = true;
    stream->writing = kind == 'w' || kind == 'o';
    stream->text = !stream->writing && mode[1] != 'b' && mode[1] != 'o';
    stream->limit = -1;
    stream->keepEnds = kind == 'u' || mode[1] == 'k';
    stream->inPlace = kind == 'o';
    stream->keepTime = false;
    stream->written = 0;
    stream->against = 0;
    stream->whole = false;
    // A file just opened is at its start: no seek is asked for.
    StartOver(stream);
    return stream;
}

// The stream as at its file's start, its buffer kept where it holds the
// file whole; true when the file's position is to be set to the start.
static bool StartOver(Stream *stream) {
    stream->atEnd = false;
    stream->failed = false;
    stream->pendingCr = false;
    stream->crStored = false;
    stream->crLf = true;
    stream->leftOut = false;
    stream->start = 0;
    if (stream->whole) return false;
    stream->fill = 0;
    stream->fromStart = true;
    stream->at = 0;
    return true;
}

int StreamRewind(Stream *stream) {
    // A file the buffer holds whole is read again from there: a second look
    // at a drop file costs no read of the disk.
    if (!StartOver(stream)) return 0;
    stream->failed = FileSeek(stream->handle, 0) != 0;
    return stream->failed ? -1 : 0;
}

void StreamSeek(Stream *stream, long offset) {
    StreamRewind(stream);
    stream->start = stream->fill = 0;
    stream->whole = stream->fromStart = false;
    stream->at = offset;
    if (FileSeek(stream->handle, offset) != 0) stream->failed = stream->atEnd = true;
}

void StreamLimit(Stream *stream, long length) {
    stream->limit = length;
}

long StreamWritten(const Stream *stream) {
    return stream->written + stream->fill;
}

const char *StreamLineEnd(const Stream *stream) {
    return stream->crLf ? "\r\n" : "\n";
}

// Refills the buffer once it is used up; false when no data is left. A CR
// that ended the last block ends the file, and no LF follows it.
static bool Refill(Stream *stream) {
    if (stream->start < stream->fill) return true;
    // Past a file held whole there is nothing more, and the bytes stay for
    // a rewind.
    int got = 0;
    if (!stream->whole) {
        int want = EMU_STREAM_BUFFER;
        if (stream->limit >= 0 && stream->limit - stream->at < want)
            want = stream->limit > stream->at ? (int)(stream->limit - stream->at) : 0;
        // A read may come short anywhere: the block is read until it is full
        // or the data ends, at a read of nothing or where the file's length
        // at the open says (which spares that read; no end is known where it
        // is -1).
        const long toEnd = FileLengthAtOpen(stream->handle) - stream->at;
        int part = 0;
        while (got < want && got != toEnd &&
               (part = FileRead(stream->handle, stream->buffer + got, want - got)) > 0)
            got += part;
        // A failed read leaves nothing of the block.
        if (part < 0) {
            got = 0;
            stream->failed = true;
        }
        stream->start = 0;
        stream->fill = got;
        stream->at += got;
        // A block that is not full ends the data.
        stream->whole = stream->fromStart && part >= 0 && got < EMU_STREAM_BUFFER;
        stream->fromStart = false;
    }
    if (got > 0) return true;
    if (stream->pendingCr) stream->leftOut = true;
    stream->pendingCr = false;
    return false;
}

// Once a Ctrl-Z has ended the data (start past it), the bytes of the file
// after it, in the buffer or past it, are left out.
static void NoteBytesAfterEnd(Stream *stream) {
    if (stream->atEnd && Refill(stream)) stream->leftOut = true;
}

int StreamReadPiece(Stream *stream, char *buffer, int capacity) {
    char *put = buffer;
    char *const full = buffer + capacity - 1;
    while (put < full) {
        if (stream->atEnd || !Refill(stream)) {
            stream->atEnd = true;
            break;
        }
        // The bytes held are scanned in place: above Ctrl-Z no byte is one
        // of LF, CR or Ctrl-Z, so one compare passes most of them on.
        const char *in = stream->buffer + stream->start;
        const char *const held = stream->buffer + stream->fill;
        if (stream->pendingCr) {
            stream->pendingCr = false;
            stream->crStored = *in == '\n';
            if (stream->crStored)
                *put++ = '\r';
            else
                stream->leftOut = true;
        }
        bool pieceEnds = false;
        while (in < held && put < full) {
            char c = *in++;
            if ((unsigned char)c > 0x1A) {
                *put++ = c;
                stream->crStored = false;
                continue;
            }
            if (stream->text && c == '\r') {
                // Kept only where it ends a line; the LF decides, and it may
                // be in the next block.
                if (!stream->keepEnds) continue;
                if (in == held) {
                    stream->pendingCr = true;
                } else if (*in == '\n') {
                    *put++ = '\r';
                    stream->crStored = true;
                } else {
                    stream->leftOut = true;
                }
                continue;
            }
            if (stream->text && c == 0x1A) {
                // Ctrl-Z ends the data for good: later reads find nothing either.
                stream->atEnd = true;
                pieceEnds = true;
                break;
            }
            *put++ = c;
            if (c == '\n') {
                stream->crLf = stream->crStored;
                stream->crStored = false;
                pieceEnds = true;
                break;
            }
            stream->crStored = false;
        }
        stream->start = (int)(in - stream->buffer);
        NoteBytesAfterEnd(stream);
        if (pieceEnds) break;
    }
    int stored = (int)(put - buffer);
    if (stored == 0 && stream->atEnd) return -1;
    buffer[stored] = 0;
    return stored;
}

bool StreamAtEnd(const Stream *stream) {
    return stream->atEnd;
}

bool StreamFailed(const Stream *stream) {
    return stream->failed;
}

// Hands every byte to the OS; a short or failed write is kept. Returns the
// count the OS took.
static long WriteOut(int handle, const char *data, int length, bool *failed) {
    long took = 0;
    while (length > 0) {
        int wrote = FileWrite(handle, data, length);
        if (wrote <= 0) {
            *failed = true;
            break;
        }
        took += wrote;
        data += wrote;
        length -= wrote;
    }
    return took;
}

// Hands data to the OS; after a failed write nothing more is written, so
// a file written over in place keeps what the failure left of it.
static void WriteThrough(Stream *stream, const char *data, int length) {
    if (!stream->failed) stream->written += WriteOut(stream->handle, data, length, &stream->failed);
}

// Hands what the block holds to the OS.
static void FlushBlock(Stream *stream) {
    WriteThrough(stream, stream->buffer, stream->fill);
    stream->fill = 0;
}

// The first of byte in [from, to), or to. The library's memchr scans many
// bytes a step; the DOS build brings its own.
static const char *Find(const char *from, const char *to, char byte) {
    const void *found = EMU_MEMCHR(from, byte, (size_t)(to - from));
    return found != 0 ? (const char *)found : to;
}

// Notes the differences in a span of a comparison: the first is kept, with
// where it lies; a second marks the comparison failed.
static void NoteDifferences(Stream *stream, const char *held, const char *data, int count) {
    for (int i = 0; i < count && !stream->failed; ++i) {
        if (held[i] == data[i]) continue;
        if (stream->differences++ > 0) stream->failed = true;
        stream->difference.offset = stream->written + i;
        stream->difference.byte = data[i];
    }
}

// Holds data against the next bytes of the comparison's file, a block at a
// time; a second difference, or the file's end, marks the comparison failed.
static void CompareAgainst(Stream *stream, const char *data, int length) {
    Stream *against = stream->against;
    while (length > 0 && !stream->failed) {
        if (!Refill(against)) {
            stream->failed = true;
            return;
        }
        const char *held = against->buffer + against->start;
        int count = against->fill - against->start;
        if (count > length) count = length;
        // One flag over the span, no early way out: many bytes a step.
        unsigned char differ = 0;
        for (int i = 0; i < count; ++i)
            differ |= (unsigned char)(held[i] ^ data[i]);
        if (differ != 0) NoteDifferences(stream, held, data, count);
        stream->written += count;
        against->start += count;
        data += count;
        length -= count;
    }
}

void StreamWrite(Stream *stream, const char *data, int length) {
    if (stream->against != 0) {
        CompareAgainst(stream, data, length);
        return;
    }
    // Bytes that fill a block or more go out from where they are, after
    // what the block holds.
    if (length >= EMU_STREAM_BUFFER) {
        FlushBlock(stream);
        WriteThrough(stream, data, length);
        return;
    }
    while (length > 0) {
        if (stream->fill == EMU_STREAM_BUFFER) FlushBlock(stream);
        int room = EMU_STREAM_BUFFER - stream->fill;
        int count = length < room ? length : room;
        EMU_MEMCPY(stream->buffer + stream->fill, data, (size_t)count);
        stream->fill += count;
        data += count;
        length -= count;
    }
}

// True when the bytes [from, to) of a stream that keeps its line ends pass
// as they stand: every CR among them directly before an LF.
static bool EndsStandAsTheyAre(const char *from, const char *to) {
    if (from == to || to[-1] == '\r') return false;
    // One flag byte over the whole span, indexed and with no early way
    // out, so that the compiler can test many bytes a step.
    unsigned char odd = 0;
    const int pairs = (int)(to - from) - 1;
    for (int i = 0; i < pairs; ++i)
        odd |= (unsigned char)((from[i] == '\r') & (from[i + 1] != '\n'));
    return odd == 0;
}

bool StreamCopyRest(Stream *input, Stream *output) {
    while (!input->atEnd) {
        if (!Refill(input)) {
            input->atEnd = true;
            break;
        }
        const char *in = input->buffer + input->start;
        const char *const held = input->buffer + input->fill;
        if (input->pendingCr) {
            input->pendingCr = false;
            if (*in == '\n')
                StreamWrite(output, "\r", 1);
            else
                input->leftOut = true;
        }
        // In text mode Ctrl-Z ends the data, and a run of bytes that go as
        // they stand ends at a CR that goes: every CR, or with the line ends
        // kept one that no LF follows (the LF may start the next block).
        const char *end = input->text ? Find(in, held, 0x1A) : held;
        const char *run = in;
        // Most blocks of a drop file are whole lines, which go as one span.
        if (input->keepEnds && EndsStandAsTheyAre(in, end)) in = end;
        while (input->text && in < end) {
            const char *cr = Find(in, end, '\r');
            if (cr == end) break;
            in = cr + 1;
            if (input->keepEnds && in < end && *in == '\n') continue;
            StreamWrite(output, run, (int)(cr - run));
            run = in;
            // With the line ends kept, a CR goes only where no LF follows;
            // the next block decides for one that ends this one.
            if (input->keepEnds && in == held)
                input->pendingCr = true;
            else if (input->keepEnds)
                input->leftOut = true;
        }
        StreamWrite(output, run, (int)(end - run));
        if (end < held) {
            input->atEnd = true;
            ++end;
        }
        input->start = (int)(end - input->buffer);
        NoteBytesAfterEnd(input);
    }
    return input->leftOut;
}

bool StreamGetTime(const Stream *stream, FileTime *time) {
    return FileGetTime(stream->handle, time) == 0;
}

void StreamKeepTime(Stream *stream, const FileTime *time) {
    stream->keepTime = true;
    stream->time = *time;
}

int StreamCommit(Stream *stream) {
    return FileCommit(stream->handle);
}

int StreamTakeAccess(Stream *stream, const Stream *like) {
    return FileTakeAccess(stream->handle, like->handle);
}

int StreamReadByteAt(Stream *stream, long offset) {
    stream->start = 0;
    stream->fill = 0;
    stream->whole = stream->fromStart = false;
    if (FileSeek(stream->handle, offset) != 0) {
        stream->failed = true;
        return -1;
    }
    char byte;
    int got = FileRead(stream->handle, &byte, 1);
    stream->at = offset + (got > 0 ? got : 0);
    if (got < 0) stream->failed = true;
    if (got <= 0) {
        stream->atEnd = true;
        return -1;
    }
    return (unsigned char)byte;
}

int StreamCloseComparison(Stream *stream, StreamDifference *difference) {
    stream->inUse = false;
    // Bytes left in the file are a difference of length.
    if (stream->failed || Refill(stream->against) || stream->differences > 1) return -1;
    if (stream->differences == 0) return 0;
    *difference = stream->difference;
    difference->length = stream->written;
    return 1;
}

int StreamClose(Stream *stream) {
    if (stream->against != 0) {
        StreamDifference difference;
        return StreamCloseComparison(stream, &difference) == 0 ? 0 : -1;
    }
    if (stream->writing && stream->fill > 0) FlushBlock(stream);
    bool writeFailed = stream->writing && stream->failed;
    int closed = FileClose(stream->handle);
    stream->inUse = false;
    return (closed != 0 || writeFailed) ? -1 : 0;
}

int StreamFinish(Stream *stream, const char *name) {
    if (stream->fill > 0) FlushBlock(stream);
    bool failed = stream->failed;
    // A copy in place that failed is not cut short as well.
    if (stream->inPlace && (failed || FileTruncate(stream->handle) != 0)) failed = true;
    // The cut and the writes come first: either would date the file anew.
    if (stream->keepTime) FileSetTime(stream->handle, &stream->time);
    long written = stream->written;
    if (FileCommitAndClose(stream->handle) != 0) failed = true;
    stream->inUse = false;
    return !failed && FileLength(name) == written ? 0 : -1;
}

int StreamFinishPatched(Stream *stream, const StreamDifference *difference, const char *name) {
    // A file the buffer holds whole goes out whole, in one write that needs
    // nothing read first; any other gets its one byte.
    bool whole = stream->whole && stream->fill == difference->length;
    if (whole) stream->buffer[difference->offset] = difference->byte;
    stream->failed = FileSeek(stream->handle, whole ? 0 : difference->offset) != 0;
    if (!stream->failed) {
        if (whole)
            WriteOut(stream->handle, stream->buffer, stream->fill, &stream->failed);
        else
            WriteOut(stream->handle, &difference->byte, 1, &stream->failed);
    }
    stream->written = difference->length;
    stream->fill = 0;
    return StreamFinish(stream, name);
}

static void StdoutFlush() {
    bool failed = false;
    WriteOut(kStdoutHandle, out.buffer, out.fill, &failed);
    out.fill = 0;
}

void StdoutWrite(const char *text) {
    if (!out.ready) {
        out.ready = true;
        out.device = FileIsDevice(kStdoutHandle);
    }
    for (const char *p = text; *p != 0; ++p) {
        // Two bytes of room, so an LF and the CR in front of it share a block.
        if (out.fill > EMU_STDOUT_BUFFER - 2) StdoutFlush();
        if (*p == '\n') out.buffer[out.fill++] = '\r';
        out.buffer[out.fill++] = *p;
    }
    // A console sees each piece at once, in step with the console writer.
    if (out.device) StdoutFlush();
}

void StreamCloseAll() {
    for (int i = 0; i < kStreamSlots; ++i)
        if (streams[i].inUse) StreamClose(&streams[i]);
}

void ProcessExit(int status) {
    StreamCloseAll();
    StdoutFlush();
    FileClose(kStdoutHandle);
    OsExit(status);
}
