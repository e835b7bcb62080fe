// The operating-system interface of EMUSHIFT: the few DOS and BIOS services the
// program uses. Each target links exactly one implementation (DOS, Linux, test).
#ifndef EMUSHIFT_PLATFORM_OS_H
#define EMUSHIFT_PLATFORM_OS_H

#include "emuport.h"

// ---- Text screen ---------------------------------------------------------
// Rows and columns count from 0; (0, 0) is the top-left cell.

struct VideoMode {
    int rows;  // text rows on the screen
    int cols;  // text columns on the screen
    bool text; // false in a graphics mode, where only the BIOS path works
};

// Fills mode with the screen's current size and kind.
void VideoQueryMode(VideoMode *mode);

// Reads the hardware cursor position.
void VideoGetCursor(int *row, int *col);

// Moves the hardware cursor to (row, col), which lies on the screen.
void VideoSetCursor(int row, int col);

// Returns the attribute of the cell under the cursor.
unsigned char VideoAttrAtCursor();

// Direct path: stores one cell straight into video memory at (row, col).
void VideoPokeCell(int row, int col, unsigned char ch, unsigned char attr);

// Direct path: moves video memory up one line and blanks the bottom line in attr.
void VideoPokeScrollUp(unsigned char attr);

// BIOS path: writes ch with attr once at the cursor; the cursor does not move.
void VideoBiosWriteCell(unsigned char ch, unsigned char attr);

// BIOS path: scrolls the whole screen up by lines in attr; 0 blanks it all.
void VideoBiosScrollUp(int lines, unsigned char attr);

// Sounds the bell as the BIOS teletype does; the cursor does not move.
void VideoBell();

// Ends one console write: whatever was put is now visible on the screen.
void VideoSync();

// ---- The log ---------------------------------------------------------------
// Where nobody sees the screen (a door batch run by a service, a cron job or
// through a pipe), what the screen gets is also written to standard error as
// plain text, so that whatever started the run has it in its log
// (frame/report.h makes the lines).

// True when nobody sees this run's screen (Linux: neither standard output
// nor a controlling terminal is a terminal; Windows: the process has no
// console; DOS: never). The answer is the same for the whole run.
bool ScreenUnseen();

// Writes length bytes of code page 437 text to standard error as one line:
// the text in the host's own characters (Linux and Windows: UTF-8), then
// its line end (Linux "\n", Windows "\r\n"). Written at once, unbuffered;
// a failure is not reported.
void LogLine(const char *text, int length);

// ---- Files ---------------------------------------------------------------
// Names are DOS 8.3 names in the current directory, letters in any case;
// a file that is created takes the name as given.

// kFileCreateOwn is kFileCreate for the files the program makes itself (the
// save and the work files): where name is a link of any kind (symbolic, or a
// second name of a file), the open fails and nothing is written through it;
// a file it creates is private to its owner until FileTakeAccess.
// kFileUpdate opens an existing ordinary file for reading and writing
// without emptying it, following a link to its target; it fails where the
// file may not be written (read-only), so a rewrite is refused before it
// starts.
// kFileReadOwn is kFileRead for a file the program may have left behind (a
// pending copy): it opens only an ordinary file of one name, never a link of
// any kind, so that what a run reads as its own leftover is never another
// file put there under that name.
enum FileMode { kFileRead, kFileCreate, kFileCreateOwn, kFileUpdate, kFileReadOwn };

// The handle of the process's standard output.
enum { kStdoutHandle = 1 };

// Opens name for reading, or creates or truncates it for writing (a host
// may instead cut the file where its writing ended, at FileSetTime or
// FileClose). Only an ordinary file opens: a pipe, a device or a directory
// under the name fails at once, without waiting. Returns a handle of 0 or
// more, or -1 on failure.
int FileOpen(const char *name, FileMode mode);

// Reads at most capacity bytes. Returns the count read, 0 at the end, -1 on
// error. A read may return fewer bytes than asked before the end (a FUSE
// file system with direct I/O, a network file system, an interrupted call):
// only a read that returns 0 says that the file ends.
int FileRead(int handle, char *buffer, int capacity);

// The length the file open on handle had at the open, where the open learnt
// it at no cost (Linux and Windows look at the file there anyway); -1 where
// it did not (DOS), or for a file opened to be created. Reads that have
// brought the file up to that offset have met its end: no read that returns
// 0 need follow. The program reads a file only through a handle opened after
// its own last write of it, and nothing else writes the directory's files
// while it runs (the run lock; the BBS writes before the batch starts it).
long FileLengthAtOpen(int handle);

// Writes length bytes. Returns the count written (short on a full disk), -1 on error.
// Crash: bytes written over a file's own bytes in place (kFileUpdate, the
// length unchanged) are old or new a 512-byte sector at a time, as the disk
// writes a sector whole; bytes past the old end are there or not. Nothing
// of it is sure to be kept before FileCommit.
int FileWrite(int handle, const char *data, int length);

// Moves the read and write position to offset bytes from the start.
// Returns 0 on success.
int FileSeek(int handle, long offset);

// Closes the handle. Returns 0 on success.
int FileClose(int handle);

// True when handle is a character device (console) rather than a file or pipe.
bool FileIsDevice(int handle);

// Makes what was written to the open file durable (by this run or, for a
// file it only opened, by whoever wrote it): once it returns 0, a crash or
// a power cut leaves the file's data and length as written (Linux:
// fsync; Windows: FlushFileBuffers; DOS 3.30 and later: function 68h, older
// DOS: a duplicate handle closed; then on DOS a disk cache that holds writes
// back is told to write out). Returns 0 on success.
int FileCommit(int handle);

// FileCommit, then FileClose, in one call, so that a host whose close writes
// the file out anyway (DOS: the close writes its buffers and its directory
// entry, as function 68h does) writes it once. Returns 0 when the file is
// durable and closed; the handle is closed either way.
// Crash: as FileCommit.
int FileCommitAndClose(int handle);

// Cuts the file open for writing at its current position (DOS: a write of
// no bytes). Returns 0 on success.
int FileTruncate(int handle);

// Gives the file open on handle the permission bits, and the owner and
// group where the program may set them, of the file open on like. A host
// without such rights (DOS) does nothing; a refused owner is no failure.
// Returns 0 on success.
int FileTakeAccess(int handle, int like);

// The length of the closed file name's data as the file system holds it
// (DOS: from its directory entry), so that a write a disk took and did not
// keep shows; -1 when there is no such file.
long FileLength(const char *name);

// Deletes an ordinary file. Returns 0 on success. Here and in FileRename
// and FileSwapIn a step the host refuses as busy is tried again for about
// a second (Linux: a handle just closed that a network share's server
// still holds open, which SMB through smbnetfs will not remove or rename).
// Crash: the file is there whole or gone.
int FileDelete(const char *name);

// Renames from to the new name to, which must not exist yet. Returns 0 on
// success, from gone: where the host shows two names of one file as two
// files (sshfs), the rename of one onto the other does nothing, and the
// name left is removed after it.
// Crash: the file is under one of the two names, whole (or, for two names
// of one file, under both until the second step).
int FileRename(const char *from, const char *to);

// What FileSwapIn did.
enum SwapResult {
    kSwapDone = 0,    // to holds from's text, durably; from is gone
    kSwapFailed = -1, // nothing changed
    kSwapUnable = 1   // nothing done: this host cannot do it for to
};

// Gives the existing ordinary file from the second name to, which must not
// exist: a copy of its bytes that costs nothing. kSwapUnable, with nothing
// done, where the host has no second names (DOS) or from is a link or has
// other names already. The new name is durable after FileSyncDirectory;
// the bytes it names are on the disk only once from's are (FileCommit on a
// handle of from: a file the BBS wrote need not be committed yet), so the
// caller commits them before from's name is given up.
// Crash: to is there, a name of from, or is not.
SwapResult FileLink(const char *from, const char *to);

// Puts the complete, committed file from (an ordinary, writable file of one
// name, or nothing is done) in place of the existing file to,
// in one step a crash cannot half-do, keeping to's directory entry: its
// name as spelt, its permissions and owner, and its date and time, which
// from is given first (where the host refuses a time, from keeps its own).
// also (or 0) names a file that
// may be a second name of to (FileLink made it): the swap parts them, and
// also keeps the old text. Where the host cannot do it for to (DOS, which
// renames over nothing; a link, or a file with any other name, which a
// rename would part from the rest) it does nothing and says so, and the
// caller copies the text over to in place instead.
// Where from was a second name of to that the host showed as a file of its
// own (sshfs), the rename does nothing and from is removed after it.
// Crash: to holds its whole old text or its whole new text; from holds the
// new text, with to's time or its own, or is gone.
SwapResult FileSwapIn(const char *from, const char *to, const char *also);

// A copy over to in place, where FileSwapIn cannot swap, goes through a
// pending file (DORINFO1.$$C) whose name says that it holds the whole new
// text, committed, and which carries a record of the text it goes over
// (dropfile/pending.h). The next run finishes it only for the drop file it
// was made for. On every host that rests on what the calls above promise of
// a crash, step by step:
//   - pending file renamed, directory synced, no byte of to written yet:
//     to holds its old text, whose every 512-byte block the record knows;
//   - cut off in the copy (FileWrite over to, kFileUpdate): each sector of
//     to holds its old bytes or its new ones; its length is the old one or,
//     past it, as far as new bytes went (on DOS the old one until the close
//     writes the entry); the sector the new text ends in may hold the new
//     bytes in front and the old ones behind;
//   - FileCommitAndClose returned: to holds the new text whole;
//   - FileDelete of the pending file and FileSyncDirectory: nothing left.
// A drop file the BBS writes since (another caller, or the same caller
// again, of any length) matches none of these, its bytes being neither
// text's block for block, and is never touched; the stale pending file goes.
// Times are not looked at: DOS keeps them to two seconds, and a kill and the
// BBS's next write can fall in one tick. A file written again byte for byte
// as the old text is taken for it: finishing gives the new text that the
// interrupted run was making of those very bytes. A pending file that is a
// link or a second name (kFileReadOwn refuses it) or whose record is not
// whole is no leftover of the program's and is deleted unread.

// True where name is a file of the program's own as /I leaves its save
// file: an ordinary file that is no link, of one name, or of two where the
// other is also (the second name FileLink gave the drop file, which a run
// cut off before its rewrite leaves beside it). False for a symbolic link,
// or a file with any other name (one outside the directory, say), whose
// bytes are no run's to read as its own. A host without links (DOS)
// answers true. A look that fails answers true: the open that follows then
// fails and says so.
bool FileIsOwn(const char *name, const char *also);

// True where FileSwapIn(from, to, also) can put a file in place of to as to
// stands now: an ordinary file of one name, or of two where the second is
// also. False where it would do nothing for to (DOS, always; a link; a file
// of other names), so that the caller knows before it writes the new text
// that it goes in through a pending copy. A look that fails answers true:
// the swap then fails and says so.
bool FileCanSwapIn(const char *to, const char *also);

// True where a file written over in place (kFileUpdate), given its time by
// FileSetTime and closed by FileCommitAndClose never shows its new bytes
// with another time, whatever stops the process (DOS: the directory entry,
// time and all, goes out only at the close). Where false, the new bytes
// carry the time of their write until FileSetTime.
bool FileInPlaceKeepsTime();

// Makes the entries of the current directory durable: what was created,
// renamed or deleted there since (Linux: fsync of the directory; DOS: the
// kernel wrote them out before those calls returned, and a disk cache that
// holds writes back, SMARTDRV 4 and later, is told to write out). Returns 0
// on success.
int FileSyncDirectory();

// A file's date and time of last change in the host's own form (DOS: the
// packed time in words[0], the packed date in words[1]); only handed back.
struct FileTime {
    unsigned short words[8];
};

// Reads the date and time of the open file. Returns 0 on success.
int FileGetTime(int handle, FileTime *time);

// Gives the open file the date and time; called after its last write, it
// stays with the file once closed, and through its renames (Linux: both
// times are given, the access time as the file has it, on the handle and
// again by name after the close and after the next rename, for a network
// share that takes a time only from a file closed on the server:
// smbnetfs). Returns 0 on success.
int FileSetTime(int handle, const FileTime *time);

// Once RunLock holds, a host may answer FindFirst, FindNext and the look-up
// of a name from one listing of the directory taken at the run's first look
// and kept as the run's own calls here change it (Linux: one scan, and the
// lock's handle is the one FileSyncDirectory syncs). It assumes that only
// the run changes the directory while it holds the lock: another run waits
// for the lock, and a BBS writes its drop file before the batch starts the
// program. Each search still sees what the calls before it left. A name
// the listing holds that the directory no longer has (a network share's
// listing that lags behind another run's delete: smbnetfs) is not there:
// FileOpen creates it, FileRename renames to it, and a search passes it
// by. A crash leaves nothing of it: the listing lives in the process.

// Starts a search of the current directory for ordinary files that match the
// DOS wildcard pattern. Returns the first match's name spelt as the directory
// holds it (DOS: capitals), or 0 when none matches. Matches come in the
// directory's order; a host whose directories keep none lists them oldest
// first by modification time, then by name. The name stays valid until the
// next search call.
const char *FindFirst(const char *pattern);

// Returns the next match of the search FindFirst started, or 0 when no more.
const char *FindNext();

// After FindFirst or FindNext returned 0: true when the directory could not
// be read, false when it simply holds no further match.
bool FindFailed();

// ---- One run at a time -----------------------------------------------------

// Takes the current directory's run lock for the rest of the process,
// waiting about a second at most while another run holds it. Nothing is
// left on disk by it, and a crashed holder holds nothing. DOS, which runs
// one program at a time, has nothing to take. Returns 0 once held; else
// the run touches no file and ends with status 2 and the error line
// returned, which says why: another run kept the lock, or the host could
// not lock the directory at all (a file system without locks, an NFS mount
// without its lock daemon), which is never taken for a free run.
const char *RunLock();

// Holds back, from here to the process exit, whatever would end the process
// from outside while files change (Linux: SIGHUP, SIGINT, SIGTERM; Windows:
// console control events; DOS: Ctrl-C and Ctrl-Break). One held back acts
// at the exit, once the files are whole: the status is the one it gives.
void HoldBreaks();

// ---- Host probes ---------------------------------------------------------

struct Registers {
    unsigned short ax, bx, cx, dx;
};

// INT 21h, for function 30h (version) and AX 2B01h (DESQview check) only.
void HostInt21(Registers *regs);

// INT 2Fh, the multiplex interrupt, for AX 4680h and AX 1600h only.
void HostInt2F(Registers *regs);

// ---- Process -------------------------------------------------------------

// Ends the process; the low eight bits of status become the errorlevel.
// Streams are the caller's to close first (see textio.h).
EMU_NORETURN void OsExit(int status);

#endif
