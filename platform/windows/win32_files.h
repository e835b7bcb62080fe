// DOS file services over Win32 handles: 8.3 names matched by the DOS
// wildcard rule with letters in any case, ordinary files only, the read-only
// attribute honoured, and a rename that never replaces a file. os_windows.cpp
// puts these behind os.h.
#ifndef EMUSHIFT_PLATFORM_WINDOWS_WIN32_FILES_H
#define EMUSHIFT_PLATFORM_WINDOWS_WIN32_FILES_H

#include "platform/os.h"

int Win32FileOpen(const char *name, FileMode mode);
int Win32FileRead(int handle, char *buffer, int capacity);
int Win32FileWrite(int handle, const char *data, int length);
int Win32FileSeek(int handle, long offset);
int Win32FileClose(int handle);
bool Win32FileIsDevice(int handle);
int Win32FileDelete(const char *name);
int Win32FileRename(const char *from, const char *to);
const char *Win32FindFirst(const char *pattern);
const char *Win32FindNext();

#endif
