// Text-mode and binary streams over the file handles of os.h, with DOS's
// text rules: CR dropped and Ctrl-Z ending the data on reading, LF written as
// CR LF. Also the standard output stream and the process exit that closes all.
#ifndef EMUSHIFT_PLATFORM_TEXTIO_H
#define EMUSHIFT_PLATFORM_TEXTIO_H

#include "emuport.h"
#include "platform/os.h"

struct Stream;

// Opens name with "r" (read, text), "w" (create or truncate, text), "wo"
// (the same for a file of the program's own, never through a link: see
// kFileCreateOwn) or "rb" (read, binary). Returns the stream, or 0 when the
// open fails or no stream slot is free.
Stream *StreamOpen(const char *name, const char *mode);

// Reads one piece into buffer: bytes up to and including an LF, at most
// capacity - 1 of them, then a terminator. Returns the count stored (zero
// bytes inside the piece count too). A read that finds no data at all
// returns -1, sets the end indicator and leaves buffer untouched; a read
// that meets the end after storing bytes sets the indicator as well.
int StreamReadPiece(Stream *stream, char *buffer, int capacity);

// True once a read has found no more data, or a read has failed.
bool StreamAtEnd(const Stream *stream);

// True once a read or a write of the stream has failed.
bool StreamFailed(const Stream *stream);

// Writes length bytes of data; in text mode each LF goes out as CR LF.
// A failure is kept and reported by StreamClose.
void StreamWrite(Stream *stream, const char *data, int length);

// Copies the rest of input's data to output
// with the rules of StreamReadPiece and StreamWrite: the bytes are those a
// piece-by-piece copy writes, and the end indicator is set the same way.
void StreamCopyRest(Stream *input, Stream *output);

// Reads the date and time of the stream's file into time. False when the
// host cannot tell.
bool StreamGetTime(const Stream *stream, FileTime *time);

// The stream's file, open for writing, is given time when it is closed,
// after its last write. A host that refuses the time leaves the file as
// written; the close does not fail for it.
void StreamKeepTime(Stream *stream, const FileTime *time);

// Reads the byte at offset from the start of a binary stream. Returns it
// (0 to 255), or -1 when the stream holds no byte there or the read failed.
int StreamReadByteAt(Stream *stream, long offset);

// Writes out and closes the stream and frees its slot. Returns 0 when every
// write and the close succeeded, -1 otherwise.
int StreamClose(Stream *stream);

// Writes text to standard output in text mode: unbuffered when it is a
// device, in blocks when it is redirected to a file or pipe.
void StdoutWrite(const char *text);

// Writes out and closes every open stream; their results are not looked at.
void StreamCloseAll();

// Writes out and closes every open stream and standard output, then ends the
// process with status.
EMU_NORETURN void ProcessExit(int status);

#endif
