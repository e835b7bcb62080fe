// What the drop-file operations share: the file names, the line buffer, the
// stream slots, the run-wide emulation flags, the search and the line loops.
#ifndef EMUSHIFT_DROPFILE_ACCESS_H
#define EMUSHIFT_DROPFILE_ACCESS_H

#include "emuport.h"

struct Stream;

enum {
    kNameCapacity = 13, // an 8.3 name and its terminator
    kLineCapacity = 100 // one piece of at most 99 characters and its terminator
};

// The failure messages of the file steps; "%s" stands for the file's name.
extern const char kOpenFailed[];   // " ooops, couldn't open the %s file!"
extern const char kCreateFailed[]; // " ooops, couldn't create the %s file!"
extern const char kNoDropFile[];   // " darn, couldn't find a DORINFO1.DEF file!"

extern char DropFileName[kNameCapacity];
extern char SaveFileName[kNameCapacity];

// The piece last read and its length; zero bytes inside a piece count.
extern char LineBuffer[kLineCapacity];
extern int LineLength;

extern Stream *DropStream; // always the drop file
extern Stream *SaveStream; // always the save or work file

// 'y' once an inspected line 10 began with "2" or "3"; never set back.
extern char AvatarSeen;
extern char AnsiAvatarSeen;

// Searches the current directory for ordinary files matching pattern and
// leaves the last match in name (kNameCapacity bytes); name stays as it was
// when nothing matches.
void FindLastMatch(const char *pattern, char *name);

// Finds the drop file into DropFileName, or reports message and ends with 2.
void FindDropFile(const char *message);

// SaveFileName = DropFileName with the extension "$$$" (DORINFO1.$$$).
void MakeSaveFileName();

// SaveFileName = DropFileName with the extension "$$R": the error-free
// operation's work file, which no search for a save file can match.
void MakeWorkFileName();

// Notes the date and time of the drop file open in DropStream.
void NoteDropFileTime();

// The file open for writing in stream is given the noted date and time of
// the drop file when it is closed, so a rewrite leaves the drop file as old
// as it was (door kits choose between drop files by their age).
void KeepDropFileTime(Stream *stream);

// Copies the drop file whole into the file SaveFileName names (created or
// emptied) and closes both, noting the drop file's date and time and giving
// them to the copy; any failure is reported and ends with status 2.
void CopyDropFileToSaveFile();

// Rewrites the drop file from SaveFileName, which holds its whole text, with
// replace writing whatever stands for line k (as CopyWithLineReplaced), and
// closes both; the drop file keeps its noted date and time. When a step of
// it fails, the drop file is put back before the report: the cut one is
// deleted and SaveFileName renamed to DropFileName. Status 2 either way.
void RewriteDropFile(int k, bool (*replace)(Stream *output));

// Reports format (a failure message ending "!\r\n\a\n") with name, adding
// that the drop file's text is kept in SaveFileName; ends with status 2.
EMU_NORETURN void ReportDropFileKept(const char *format, const char *name);

// Opens name with mode ("r", "w" or "wo"); on failure reports failFormat
// with the name and ends with status 2.
Stream *OpenOrFail(const char *name, const char *mode, const char *failFormat);

// Closes stream; on failure reports that name could not be closed (status 2).
void CloseOrFail(Stream *stream, const char *name);

// Deletes name; on failure reports that it could not be removed (status 2).
void DeleteOrFail(const char *name);

// Reads one piece into LineBuffer. False when the read found no data, in
// which case LineBuffer and LineLength are as they were.
bool ReadPiece(Stream *input);

// Writes the piece in LineBuffer to output unchanged.
void WritePiece(Stream *output);

// Reports a failed read of input (the drop file's slot or the save file's)
// and ends with status 2; returns when input read without failure.
void CheckRead(Stream *input);

// ReadPiece, then CheckRead: a piece from a failed read is never handled.
bool ReadLinePiece(Stream *input);

// True when the piece in LineBuffer ends its line: it holds the LF, or the
// data ended with it. Otherwise the next piece goes on with the same line.
bool PieceEndsLine(const Stream *input);

// The line loops count lines from 1; a line longer than a piece is one line.
// A failed read of input is reported at once (CheckRead).

// Copies all of input to output, closes input and returns that close's
// result (0 on success). output stays open.
int CopyAllLines(Stream *input, Stream *output);

// Reads input up to and including line k, handing its first piece to
// inspect while it is in LineBuffer. input stays open.
void InspectLines(Stream *input, int k, void (*inspect)());

// Copies input to output; replace gets the first piece of line k and writes
// whatever stands for it. It returns false when that takes the place of the
// whole line, true when it wrote the piece as it was, so that the rest of a
// long line follows unchanged. Both streams stay open.
void CopyWithLineReplaced(Stream *input, Stream *output, int k, bool (*replace)(Stream *output));

// The emulation name of a code character, for messages and the display.
const char *EmulationName(char code);

#endif
