// Block-buffered streams over os.h handles with DOS text-mode rules, the
// standard output stream, and the process exit that writes them all out.
#include "platform/textio.h"

#include "emuconf.h"
#include "platform/os.h"

struct Stream {
    int handle;
    bool inUse;
    bool writing;
    bool text;
    bool atEnd;  // a read found no more data, met Ctrl-Z, or failed
    bool failed; // a read or a write failed
    int start;   // next unread byte in buffer
    int fill;    // bytes held in buffer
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
    int handle = FileOpen(name, writing ? kFileCreate : kFileRead);
    if (handle < 0) return 0;
    stream->handle = handle;
    stream->inUse = true;
    stream->writing = writing;
    stream->text = mode[1] != 'b';
    stream->atEnd = false;
    stream->failed = false;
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
    int stored = 0;
    while (stored < capacity - 1) {
        if (stream->atEnd || !Refill(stream)) {
            stream->atEnd = true;
            break;
        }
        char c = stream->buffer[stream->start++];
        if (stream->text && c == '\r') continue;
        if (stream->text && c == 0x1A) {
            // Ctrl-Z ends the data for good: later reads find nothing either.
            stream->atEnd = true;
            break;
        }
        buffer[stored++] = c;
        if (c == '\n') break;
    }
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

static void PutByte(Stream *stream, char c) {
    if (stream->fill == EMU_STREAM_BUFFER) {
        WriteOut(stream->handle, stream->buffer, stream->fill, &stream->failed);
        stream->fill = 0;
    }
    stream->buffer[stream->fill++] = c;
}

void StreamWrite(Stream *stream, const char *data, int length) {
    for (int i = 0; i < length; ++i) {
        if (stream->text && data[i] == '\n') PutByte(stream, '\r');
        PutByte(stream, data[i]);
    }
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

void ProcessExit(int status) {
    for (int i = 0; i < kStreamSlots; ++i)
        if (streams[i].inUse) StreamClose(&streams[i]);
    StdoutFlush();
    FileClose(kStdoutHandle);
    OsExit(status);
}
