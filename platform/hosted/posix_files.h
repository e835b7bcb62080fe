// DOS file services over POSIX: 8.3 names matched regardless of case, the
// DOS wildcard rule, ordinary files only, read-only files kept read-only.
// The Linux target uses these as they are; the test target wraps them.
#ifndef EMUSHIFT_PLATFORM_HOSTED_POSIX_FILES_H
#define EMUSHIFT_PLATFORM_HOSTED_POSIX_FILES_H

#include "platform/os.h"

// True when name is a DOS 8.3 name that the DOS wildcard pattern matches:
// "?" matches any one character of the blank-padded 8-character base or
// 3-character extension, "*" the rest of its part; letters in any case.
bool DosNameMatches(const char *pattern, const char *name);

int PosixFileOpen(const char *name, FileMode mode);
int PosixFileRead(int handle, char *buffer, int capacity);
int PosixFileWrite(int handle, const char *data, int length);
int PosixFileSeek(int handle, long offset);
int PosixFileClose(int handle);
int PosixFileDelete(const char *name);
int PosixFileRename(const char *from, const char *to);
// The modification time, its timespec kept in the FileTime's words.
int PosixFileGetTime(int handle, FileTime *time);
int PosixFileSetTime(int handle, const FileTime *time);
const char *PosixFindFirst(const char *pattern);
const char *PosixFindNext();

#endif
