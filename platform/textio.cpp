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
    bool text;
    bool atEnd;  // a read found no more data, met Ctrl-Z, or failed
    bool failed; // a read or a write failed
    bool keepTime;
    FileTime time; // given to the file at close when keepTime
    int start;     // next unread byte in buffer
    int fill;      // bytes held in buffer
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

Stream *StreamOpen(const char *name, const char *mode) {
    Stream *stream = 0;
    for (int i = 0; i < kStreamSlots; ++i) {
        if (!streams[i].inUse) {
            stream = &streams[i];
            break;
        }
    }
    if (stream == 0) return 0;
    bool writing = mode[0] == 'w';
    FileMode fileMode = !writing ? kFileRead : mode[1] == 'o' ? kFileCreateOwn : kFileCreate;
    int handle = FileOpen(name, fileMode);
    if (handle < 0) return 0;
    stream->handle = handle;
    stream->inUse = true;
    stream->writing = writing;
    stream->text = mode[1] != 'b';
    stream->atEnd = false;
    stream->failed = false;
    stream->keepTime = false;
    stream->start = 0;
    stream->fill = 0;
    return stream;
}

// Refills the buffer once it is used up; false when no data is left.
static bool Refill(Stream *stream) {
    if (stream->start < stream->fill) return true;
    int got = FileRead(stream->handle, stream->buffer, EMU_STREAM_BUFFER);
    stream->start = 0;
    stream->fill = got > 0 ? got : 0;
    if (got < 0) stream->failed = true;
    return got > 0;
}

int StreamReadPiece(Stream *stream, char *buffer, int capacity) {
    const bool text = stream->text;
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
        bool pieceEnds = false;
        while (in < held && put < full) {
            char c = *in++;
            if ((unsigned char)c > 0x1A) {
                *put++ = c;
                continue;
            }
            if (text && c == '\r') continue;
            if (text && c == 0x1A) {
                // Ctrl-Z ends the data for good: later reads find nothing either.
                stream->atEnd = true;
                pieceEnds = true;
                break;
            }
            *put++ = c;
            if (c == '\n') {
                pieceEnds = true;
                break;
            }
        }
        stream->start = (int)(in - stream->buffer);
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

// Hands every buffered byte to the OS; a short or failed write is kept.
static void WriteOut(int handle, const char *data, int length, bool *failed) {
    while (length > 0) {
        int wrote = FileWrite(handle, data, length);
        if (wrote <= 0) {
            *failed = true;
            return;
        }
        data += wrote;
        length -= wrote;
    }
}

// Hands the full block to the OS; returns the new fill, 0.
static int FlushBlock(Stream *stream, int fill) {
    WriteOut(stream->handle, stream->buffer, fill, &stream->failed);
    return 0;
}

// The first of byte in [from, to), or to. The library's memchr scans many
// bytes a step; the DOS build brings its own.
static const char *Find(const char *from, const char *to, char byte) {
    const void *found = EMU_MEMCHR(from, byte, (size_t)(to - from));
    return found != 0 ? (const char *)found : to;
}

void StreamWrite(Stream *stream, const char *data, int length) {
    const bool text = stream->text;
    int fill = stream->fill;
    const char *const end = data + length;
    while (data < end) {
        // The bytes before the next LF need nothing but room in the block.
        const char *stop = text ? Find(data, end, '\n') : end;
        while (data < stop) {
            if (fill == EMU_STREAM_BUFFER) fill = FlushBlock(stream, fill);
            int room = EMU_STREAM_BUFFER - fill;
            int count = stop - data < room ? (int)(stop - data) : room;
            EMU_MEMCPY(stream->buffer + fill, data, (size_t)count);
            fill += count;
            data += count;
        }
        if (data == end) break;
        if (fill == EMU_STREAM_BUFFER) fill = FlushBlock(stream, fill);
        stream->buffer[fill++] = '\r';
        if (fill == EMU_STREAM_BUFFER) fill = FlushBlock(stream, fill);
        stream->buffer[fill++] = *data++;
    }
    stream->fill = fill;
}

// True when the text-mode bytes [from, to) are written back by a text-mode
// copy exactly as they stand: no Ctrl-Z, every CR directly before an LF and
// every LF directly after a CR, in the span itself (so not when it ends with
// a CR or starts with an LF).
static bool PassesAsItIs(const char *from, const char *to) {
    if (from == to || *from == '\n' || to[-1] == '\r' || to[-1] == 0x1A) return false;
    // One flag byte over the whole span, indexed and with no early way
    // out, so that the compiler can test many bytes a step.
    unsigned char odd = 0;
    const int pairs = (int)(to - from) - 1;
    for (int i = 0; i < pairs; ++i)
        odd |= (unsigned char)(((from[i] == '\r') ^ (from[i + 1] == '\n')) | (from[i] == 0x1A));
    return odd == 0;
}

// Writes bytes that need no translation: into the block when they fit,
// else after what the block holds, straight from where they are.
static void WriteAsItIs(Stream *stream, const char *data, int length) {
    if (length <= EMU_STREAM_BUFFER - stream->fill) {
        EMU_MEMCPY(stream->buffer + stream->fill, data, (size_t)length);
        stream->fill += length;
        return;
    }
    stream->fill = FlushBlock(stream, stream->fill);
    WriteOut(stream->handle, data, length, &stream->failed);
}

void StreamCopyRest(Stream *input, Stream *output) {
    while (!input->atEnd) {
        if (!Refill(input)) {
            input->atEnd = true;
            break;
        }
        const char *in = input->buffer + input->start;
        const char *const held = input->buffer + input->fill;
        if (input->text && output->text) {
            // Most blocks of a drop file are lines ended by CR LF, which the
            // copy gives back byte for byte. An LF first (its CR ended the
            // block before) and a CR last (its LF starts the next block) go
            // the translating way.
            const char *from = in < held && *in == '\n' ? in + 1 : in;
            const char *to = held > from && held[-1] == '\r' ? held - 1 : held;
            if (PassesAsItIs(from, to)) {
                StreamWrite(output, in, (int)(from - in));
                WriteAsItIs(output, from, (int)(to - from));
                in = to;
            }
        }
        // In text mode a run ends at a CR, which is dropped, or at a Ctrl-Z,
        // which ends the data; a binary stream's block is one run.
        const char *ctrlZ = input->text ? Find(in, held, 0x1A) : held;
        while (in < ctrlZ) {
            const char *run = in;
            in = input->text ? Find(in, ctrlZ, '\r') : ctrlZ;
            StreamWrite(output, run, (int)(in - run));
            if (in < ctrlZ) ++in;
        }
        if (ctrlZ < held) {
            input->atEnd = true;
            in = ctrlZ + 1;
        }
        input->start = (int)(in - input->buffer);
    }
}

bool StreamGetTime(const Stream *stream, FileTime *time) {
    return FileGetTime(stream->handle, time) == 0;
}

void StreamKeepTime(Stream *stream, const FileTime *time) {
    stream->keepTime = true;
    stream->time = *time;
}

int StreamReadByteAt(Stream *stream, long offset) {
    stream->start = 0;
    stream->fill = 0;
    if (FileSeek(stream->handle, offset) != 0) {
        stream->failed = true;
        return -1;
    }
    char byte;
    int got = FileRead(stream->handle, &byte, 1);
    if (got < 0) stream->failed = true;
    if (got <= 0) {
        stream->atEnd = true;
        return -1;
    }
    return (unsigned char)byte;
}

int StreamClose(Stream *stream) {
    if (stream->writing && stream->fill > 0)
        WriteOut(stream->handle, stream->buffer, stream->fill, &stream->failed);
    // After the last write, or the write would date the file anew.
    if (stream->writing && stream->keepTime) FileSetTime(stream->handle, &stream->time);
    bool writeFailed = stream->writing && stream->failed;
    int closed = FileClose(stream->handle);
    stream->inUse = false;
    return (closed != 0 || writeFailed) ? -1 : 0;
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
