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
extern const char kOpenFailed[];       // " ooops, couldn't open the %s file!"
extern const char kCreateFailed[];     // " ooops, couldn't create the %s file!"
extern const char kNoDropFile[];       // " darn, couldn't find a DORINFO1.DEF file!"
extern const char kNotUpdated[];       // " ooops, could not update the %s file!"
extern const char kDirectoryNotKept[]; // " ooops, couldn't write the directory!"

extern char DropFileName[kNameCapacity];
extern char SaveFileName[kNameCapacity];
// A rewrite's new text while it is written: DORINFO1.$$R. A run that finds
// one left over knows it incomplete and deletes it.
extern char WorkFileName[kNameCapacity];

// The piece last read and its length; zero bytes inside a piece count.
extern char LineBuffer[kLineCapacity];
extern int LineLength;

extern Stream *DropStream; // always the drop file
extern Stream *SaveStream; // always the save file

// 'y' once an inspected line 10 began with "2" or "3"; never set back.
extern char AvatarSeen;
extern char AnsiAvatarSeen;

// Searches the current directory for ordinary files matching pattern and
// leaves the last match in name (kNameCapacity bytes); name stays as it was
// when nothing matches. A directory that cannot be read is reported (status 2).
void FindLastMatch(const char *pattern, char *name);

// True when the current directory holds an ordinary file of exactly this
// name, spelt as given (where the host keeps case, only that spelling).
bool FileIsThere(const char *name);

// Finds the drop file into DropFileName, or reports message and ends with 2.
void FindDropFile(const char *message);

// FindLastMatch, keeping only the names that are base's but for the
// extension, spelt alike (DORINFO1.$$$ belongs to DORINFO1.DEF, exactly so
// spelt; all of them when base is 0).
void FindOwnMatch(const char *pattern, char *name, const char *base);

// The match at place (0: the first) of a search for pattern, into name
// (kNameCapacity bytes); false, name as it was, when there are fewer.
bool FindMatchAt(const char *pattern, int place, char *name);

// SaveFileName = DropFileName with the extension "$$$" (DORINFO1.$$$).
void MakeSaveFileName();

// WorkFileName = DropFileName with the extension "$$R"; its letter takes the
// case of the name's first letter, as a host that keeps case spells it.
void MakeWorkFileName();

// Opens DropFileName into DropStream to be rewritten: read with its line
// ends kept, and refused before anything is made when it may not be
// written. Notes its date and time. Failure: reported, status 2.
void OpenDropFile();

// OpenDropFile for a look that may end in no change: a drop file that may
// not be written opens for reading alone ("rk") and false is returned, so
// that it is refused only once a change is due. Failure: reported, status 2.
bool OpenDropFileToLook();

// Writes the text of input into WorkFileName (made anew), with replace
// standing for line k as in CopyWithLineReplaced (k 0: every line as it
// is), giving it the drop file's access rights and noted date and time;
// then finishes it: committed, closed, its length read back. newText says
// it is the drop file's new text for PutWorkFileInPlace: where the host
// cannot swap it in whole, the record of the drop file's bytes as they are
// follows it (see pending.h). Any failure takes the work file away again,
// is reported and ends with 2. input stays open.
void WriteWorkFile(Stream *input, int k, bool (*replace)(Stream *output), bool newText);

// Makes SaveFileName hold the drop file's bytes as they are, whole and
// durable, in place of any save file there: a second name of the drop file
// (whose data are committed first) where the host has them, else a copy,
// made under WorkFileName and renamed, so that a save file there before is
// given up only once the new one is whole. A later failure of the run takes
// it away again. Returns, where it made a copy, the drop file's bytes ("rb",
// read to the end) for PatchedDropFile, else 0.
Stream *KeepDropFileAsSaveFile();

// Where the host writes a file over in place with its time whole
// (FileInPlaceKeepsTime) and the new text (DropStream's, from its start,
// with replace standing for line k as in CopyWithLineReplaced) differs from
// the drop file's bytes in one byte alone, writes that byte over the drop
// file in place, which keeps its noted time, and returns true: one sector
// written, no new file; where they agree, true with nothing written. A save
// file that holds the old text, or the new, must be durable before.
// Otherwise returns false with nothing written and DropStream read from the
// start again. bytes is closed either way; a failed write is reported, the
// save file kept, and ends with 2.
bool PatchedDropFile(Stream *bytes, int k, bool (*replace)(Stream *output));

// Puts the finished work file (WriteWorkFile with newText) in place of the
// drop file; DropStream must be closed. Where the host swaps it in at once,
// that is all. Elsewhere it goes under the pending name (DORINFO1.$$C),
// which says that it is whole, and its new text is copied over the drop
// file in place; a failure of that copy keeps it there, is reported with
// where the text is, and ends with 2, and the next run finishes the copy
// if the drop file is still the one it was made for. Either way a crash
// leaves the drop file's old or new text, whole, or the pending file that
// puts it right.
void PutWorkFileInPlace();

// Reports that the file name could not be updated and that its text is kept
// in place; ends with status 2.
EMU_NORETURN void ReportTextKept(const char *name, const char *place);

// Opens name with a mode of StreamOpen; on failure reports failFormat with
// the name and ends with status 2.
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

// Reads input up to and including line k, handing its first piece to
// inspect while it is in LineBuffer. input stays open.
void InspectLines(Stream *input, int k, void (*inspect)());

// Copies input to output; replace gets the first piece of line k and writes
// whatever stands for it. It returns false when that takes the place of the
// whole line, true when it wrote the piece as it was, so that the rest of a
// long line follows unchanged. Both streams stay open. A copy of the drop
// file (DropStream) gives back every byte but line k's, or none: where text
// mode leaves a byte out (a CR that no LF follows, the bytes after a Ctrl-Z
// that is not the file's last), the copy is refused, what the run made is
// taken back, and the run ends with 2, the file left as it is.
void CopyWithLineReplaced(Stream *input, Stream *output, int k, bool (*replace)(Stream *output));

// Writes the end the line in LineBuffer has, or where the piece holds none
// (the front of a long line) the end of the line before it, so that a line
// written anew in its place ends as the file's lines do; nothing where the
// piece is the file's last line and ends without one, which the new line
// then ends without as well.
void WriteLineEnd(Stream *input, Stream *output);

// The emulation name of a code character, for messages and the display.
const char *EmulationName(char code);

#endif
