// DOS file services over POSIX: 8.3 names matched regardless of case, the
// DOS wildcard rule, ordinary files only, read-only files kept read-only;
// and the run's directory lock and held signals.
// The Linux target uses these as they are; the test target wraps them.
#ifndef EMUSHIFT_PLATFORM_HOSTED_POSIX_FILES_H
#define EMUSHIFT_PLATFORM_HOSTED_POSIX_FILES_H

#include "platform/hosted/dos_names.h"
#include "platform/os.h"

int PosixFileOpen(const char *name, FileMode mode);
int PosixFileRead(int handle, char *buffer, int capacity);
long PosixFileLengthAtOpen(int handle);
int PosixFileWrite(int handle, const char *data, int length);
int PosixFileSeek(int handle, long offset);
int PosixFileClose(int handle);
int PosixFileCommit(int handle);
int PosixFileTruncate(int handle);
int PosixFileTakeAccess(int handle, int like);
long PosixFileLength(const char *name);
int PosixFileSyncDirectory();
SwapResult PosixFileLink(const char *from, const char *to);
SwapResult PosixFileSwapIn(const char *from, const char *to, const char *also);
bool PosixFileCanSwapIn(const char *to, const char *also);
bool PosixFileIsOwn(const char *name, const char *also);
int PosixFileDelete(const char *name);
int PosixFileRename(const char *from, const char *to);
// The modification time, its timespec kept in the FileTime's words.
int PosixFileGetTime(int handle, FileTime *time);
int PosixFileSetTime(int handle, const FileTime *time);
const char *PosixFindFirst(const char *pattern);
const char *PosixFindNext();
bool PosixFindFailed();
// The directory's run lock (flock on the directory, waiting about a second);
// RunLock's answer.
const char *PosixRunLock();
// Blocks SIGHUP, SIGINT and SIGTERM; the release lets one held back act.
void PosixHoldBreaks();
void PosixReleaseBreaks();

#endif
