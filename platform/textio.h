// Text-mode and binary streams over the file handles of os.h, with DOS's
// text rules: CR dropped and Ctrl-Z ending the data on reading, LF written as
// CR LF. Also the standard output stream and the process exit that closes all.
#ifndef EMUSHIFT_PLATFORM_TEXTIO_H
#define EMUSHIFT_PLATFORM_TEXTIO_H

#include "emuport.h"
#include "platform/os.h"

struct Stream;

// Opens name with one of the modes:
//   "r"  read, text: every CR dropped, Ctrl-Z ends the data;
//   "rk" read, text with the line ends kept: a CR directly before an LF
//        stays, any other CR is dropped, Ctrl-Z ends the data;
//   "u"  "rk" on an existing file that may be written (kFileUpdate), so a
//        file that is to be rewritten is refused before anything is made;
//   "rb" read, binary;
//   "ro" read, binary, only a file of the program's own (kFileReadOwn);
//   "w"  create a file of the program's own (kFileCreateOwn) and write the
//        bytes as they are given;
//   "o"  write over an existing file in place from its start (kFileUpdate),
//        the bytes as they are given; StreamFinish cuts it where it ends.
// Returns the stream, or 0 when the open fails or no stream slot is free.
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

// Writes length bytes of data as they are. A failure is kept and reported
// by StreamClose or StreamFinish.
void StreamWrite(Stream *stream, const char *data, int length);

// Copies the rest of input's data to output with the rules of
// StreamReadPiece: the bytes are those a piece-by-piece copy writes, and the
// end indicator is set the same way. Returns true where a text read of
// input, since its open or its rewind, has not delivered a byte of the
// file: with the line ends kept, a CR that no LF follows; in either text
// mode, the bytes after the Ctrl-Z that ended the data (a Ctrl-Z that is
// the file's last byte leaves nothing out).
bool StreamCopyRest(Stream *input, Stream *output);

// Moves a reading stream to offset bytes from the start of its file; reads
// go on from there. A failure shows as a failed read (StreamFailed).
void StreamSeek(Stream *stream, long offset);

// A reading stream's data ends length bytes from the start of its file,
// whatever the file holds past them.
void StreamLimit(Stream *stream, long length);

// The bytes given so far to a stream that writes (its buffer's included).
long StreamWritten(const Stream *stream);

// Moves a reading stream back to the start of its file, as if just opened.
// Returns 0 on success; a failure shows as a failed read (StreamFailed).
int StreamRewind(Stream *stream);

// The line end of the last line read whole ("\r\n" or "\n"); "\r\n" before
// any. A line the program writes anew takes it, so a file keeps one kind.
const char *StreamLineEnd(const Stream *stream);

// A stream that writes nothing: each byte written to it is compared with
// the next byte of against, a binary stream ("rb"). StreamClose then
// returns 0 when every byte agreed and against had no more. Returns 0 when
// no stream slot is free.
Stream *StreamCompareTo(Stream *against);

// Where the bytes a comparison was given differ from its file's in one
// byte alone, the file's length being theirs: that byte.
struct StreamDifference {
    long length; // the bytes compared: the length of both
    long offset; // where the byte lies, from the start
    char byte;   // what the comparison was given there
};

// Closes a comparison as StreamClose does. Returns 0 when every byte agreed
// and against had no more, 1 when they differ in one byte alone, which
// difference then names, and -1 otherwise (or after a failed read).
int StreamCloseComparison(Stream *stream, StreamDifference *difference);

// Reads the date and time of the stream's file into time. False when the
// host cannot tell.
bool StreamGetTime(const Stream *stream, FileTime *time);

// The stream's file, open for writing, is given time when StreamFinish
// ends it, after its last write. A host that refuses the time leaves the file as
// written; the close does not fail for it.
void StreamKeepTime(Stream *stream, const FileTime *time);

// Makes what was written to the stream's file durable (FileCommit); for a
// stream that reads, what others wrote. Returns 0 on success.
int StreamCommit(Stream *stream);

// Gives the stream's file the access rights of like's (FileTakeAccess).
// Returns 0 on success.
int StreamTakeAccess(Stream *stream, const Stream *like);

// Reads the byte at offset from the start of a binary stream. Returns it
// (0 to 255), or -1 when the stream holds no byte there or the read failed.
int StreamReadByteAt(Stream *stream, long offset);

// Writes out and closes the stream and frees its slot. Returns 0 when every
// write and the close succeeded, -1 otherwise.
int StreamClose(Stream *stream);

// Ends a written file for good: writes out what is held, cuts an "o" file
// where it ends, gives it its kept time, commits and closes it
// (FileCommitAndClose). Returns 0 when all of that succeeded and, read back after the close,
// the file holds as many bytes as were written (a disk that takes a write
// it cannot keep shows here); -1 otherwise. The slot is free either way.
int StreamFinish(Stream *stream, const char *name);

// Writes difference's byte over the byte at its offset in the file of a
// "u" stream, in place, and ends the file as StreamFinish does, its length
// to read back being difference's. Returns 0 when all of that succeeded;
// -1 otherwise. The slot is free either way.
int StreamFinishPatched(Stream *stream, const StreamDifference *difference, const char *name);

// Writes text to standard output in text mode: unbuffered when it is a
// device, in blocks when it is redirected to a file or pipe.
void StdoutWrite(const char *text);

// Writes out and closes every open stream; their results are not looked at.
void StreamCloseAll();

// Writes out and closes every open stream and standard output, then ends the
// process with status.
EMU_NORETURN void ProcessExit(int status);

#endif
