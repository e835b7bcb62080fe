// The DOS file services of os.h over Win32: handles are small numbers as DOS
// gives them, standard output is number 1 and goes through the screen when
// it is the console, only disk files open, the read-only attribute holds,
// a rename never replaces a file, a file's time of last change can be read
// and set, and the search lists ordinary files (no directories, hidden or
// system files) by the DOS wildcard rule on the listed names, oldest first,
// spelt as the directory holds them, as the Linux build does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/hosted/dos_names.h"
#include "platform/hosted/screen_model.h"
#include "platform/os.h"
#include "platform/windows/console_screen.h"

// Three streams, standard output and room to spare; 0 and 2 are never given.
enum { kHandles = 8, kFirstFree = 3 };
static HANDLE handles[kHandles];
// Each handle's file length as its open's look saw it; -1: not known.
static long lengths[kHandles];

// The Win32 handle behind a DOS handle, or 0 when it is not open.
static HANDLE Lookup(int handle) {
    if (handle < 0 || handle >= kHandles) return 0;
    if (handle == kStdoutHandle && handles[handle] == 0) {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        handles[handle] = out == INVALID_HANDLE_VALUE ? 0 : out;
    }
    return handles[handle];
}

// True when name is a read-only file or a directory. Windows refuses to
// write or delete such a file by itself, Wine run by root does not.
static bool ReadOnly(const char *name) {
    DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

int FileOpen(const char *name, FileMode mode) {
    int handle = kFirstFree;
    while (handle < kHandles && handles[handle] != 0)
        ++handle;
    if (handle == kHandles) return -1;
    bool writing = mode != kFileRead && mode != kFileReadOwn;
    bool own = mode == kFileCreateOwn || mode == kFileReadOwn;
    bool update = mode == kFileUpdate;
    if (writing && ReadOnly(name)) return -1;
    // The program's own files open as the name itself: a symbolic link or a
    // junction opens as the link, and is refused below. An existing file
    // keeps its attributes; one opened to be updated is not emptied.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (own ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // A drop file open to be rewritten may have a second name (the save
    // file) that the run renames meanwhile: sharing with renames allows it.
    HANDLE file =
        update    ? CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, 0, OPEN_EXISTING, flags, 0)
        : writing ? CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, 0, OPEN_ALWAYS, flags, 0)
                  : CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                                OPEN_EXISTING, flags, 0);
    if (file == INVALID_HANDLE_VALUE) return -1;
    // Only an ordinary disk file: never a device name (CON, NUL, COM1) or a
    // pipe. It is cut to nothing only once it is known to be one, and for
    // the program's own files one that is no link and has no second name.
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD kNotFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    bool usable = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                  (!own || ((info.dwFileAttributes & kNotFile) == 0 && info.nNumberOfLinks == 1)) &&
                  (!writing || update || SetEndOfFile(file));
    if (!usable) {
        CloseHandle(file);
        return -1;
    }
    handles[handle] = file;
    bool known = (!writing || update) && info.nFileSizeHigh == 0 && info.nFileSizeLow < 0x80000000u;
    lengths[handle] = known ? (long)info.nFileSizeLow : -1;
    return handle;
}

int FileRead(int handle, char *buffer, int capacity) {
    HANDLE file = Lookup(handle);
    DWORD got = 0;
    if (file == 0 || !ReadFile(file, buffer, (DWORD)capacity, &got, 0)) return -1;
    return (int)got;
}

long FileLengthAtOpen(int handle) {
    return Lookup(handle) != 0 && handle != kStdoutHandle ? lengths[handle] : -1;
}

int FileWrite(int handle, const char *data, int length) {
    if (handle == kStdoutHandle && ConsoleScreenIsStdout()) {
        // DOS's console device: the bytes move the same cursor the writer uses.
        ScreenTeletype(data, length);
        ConsoleScreenSync();
        return length;
    }
    HANDLE file = Lookup(handle);
    DWORD wrote = 0;
    if (file == 0 || !WriteFile(file, data, (DWORD)length, &wrote, 0)) return -1;
    return (int)wrote;
}

int FileSeek(int handle, long offset) {
    HANDLE file = Lookup(handle);
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return file != 0 && SetFilePointerEx(file, to, 0, FILE_BEGIN) ? 0 : -1;
}

int FileClose(int handle) {
    HANDLE file = Lookup(handle);
    if (file == 0) return -1;
    handles[handle] = 0;
    return CloseHandle(file) ? 0 : -1;
}

bool FileIsDevice(int handle) {
    HANDLE file = Lookup(handle);
    return file != 0 && GetFileType(file) == FILE_TYPE_CHAR;
}

int FileDelete(const char *name) {
    // Read-only files and directories stay, as on DOS.
    return !ReadOnly(name) && DeleteFileA(name) ? 0 : -1;
}

int FileRename(const char *from, const char *to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing name makes it fail; with
    // MOVEFILE_WRITE_THROUGH it is on the disk when it returns.
    return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

int FileCommit(int handle) {
    HANDLE file = Lookup(handle);
    if (file == 0) return -1;
    if (FlushFileBuffers(file)) return 0;
    // A handle opened to read may not flush: it wrote nothing, and what
    // others wrote the system writes out on its own.
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : -1;
}

bool FileInPlaceKeepsTime() {
    // A write stamps the file at once; its time is set back only after.
    return false;
}

int FileTruncate(int handle) {
    HANDLE file = Lookup(handle);
    return file != 0 && SetEndOfFile(file) ? 0 : -1;
}

int FileTakeAccess(int, int) {
    // A file made in the directory takes the rights the directory gives,
    // as the drop file did.
    return 0;
}

long FileLength(const char *name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return -1;
    return data.nFileSizeHigh != 0 ? -1 : (long)data.nFileSizeLow;
}

// What the file system says of the entry name itself (a link as the link).
static bool EntryInformation(const char *name, BY_HANDLE_FILE_INFORMATION *info) {
    HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, 0);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return known;
}

SwapResult FileLink(const char *from, const char *to) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!EntryInformation(from, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks != 1)
        return kSwapUnable;
    // A file system without second names (FAT) refuses: a copy is made.
    return CreateHardLinkA(to, from, 0) ? kSwapDone : kSwapUnable;
}

// Whether the entry to is one a move may replace (see FileSwapIn).
static SwapResult SwapTarget(const char *to, const char *also) {
    BY_HANDLE_FILE_INFORMATION info, other;
    if (!EntryInformation(to, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return kSwapFailed;
    bool shared = also != 0 && EntryInformation(also, &other) &&
                  other.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
                  other.nFileIndexHigh == info.nFileIndexHigh &&
                  other.nFileIndexLow == info.nFileIndexLow;
    // A link, or a file of other names, would be parted from what it is.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        info.nNumberOfLinks != (shared ? 2u : 1u))
        return kSwapUnable;
    return kSwapDone;
}

bool FileCanSwapIn(const char *to, const char *also) {
    return SwapTarget(to, also) != kSwapUnable;
}

bool FileIsOwn(const char *name, const char *also) {
    BY_HANDLE_FILE_INFORMATION info, other;
    if (!EntryInformation(name, &info)) return true;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    if (info.nNumberOfLinks == 1) return true;
    // Its one other name must be also, in this directory.
    return info.nNumberOfLinks == 2 && EntryInformation(also, &other) &&
           other.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
           other.nFileIndexHigh == info.nFileIndexHigh && other.nFileIndexLow == info.nFileIndexLow;
}

SwapResult FileSwapIn(const char *from, const char *to, const char *also) {
    // Only a file of one name takes its place: never a link, nor a name of
    // another file.
    BY_HANDLE_FILE_INFORMATION other;
    if (!EntryInformation(from, &other) ||
        (other.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0 ||
        other.nNumberOfLinks != 1)
        return kSwapUnable;
    BY_HANDLE_FILE_INFORMATION entry;
    SwapResult target = SwapTarget(to, also);
    if (target != kSwapDone || !EntryInformation(to, &entry)) return target;
    // The drop file's date and time stay with its entry: the file that takes
    // its place takes them first (a refused time is no failure).
    HANDLE file = CreateFileA(from, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE, 0,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, 0);
    if (file != INVALID_HANDLE_VALUE) {
        SetFileTime(file, 0, 0, &entry.ftLastWriteTime);
        CloseHandle(file);
    }
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? kSwapDone
                                                                                     : kSwapFailed;
}

int FileSyncDirectory() {
    // Every rename is written through, and the file system keeps its own
    // entries whole.
    return 0;
}

int FileGetTime(int handle, FileTime *time) {
    HANDLE file = Lookup(handle);
    FILETIME written;
    if (file == 0 || !GetFileTime(file, 0, 0, &written)) return -1;
    static_assert(sizeof written <= sizeof time->words, "a FILETIME fits a FileTime");
    CopyMemory(time->words, &written, sizeof written);
    return 0;
}

int FileSetTime(int handle, const FileTime *time) {
    HANDLE file = Lookup(handle);
    FILETIME written;
    CopyMemory(&written, time->words, sizeof written);
    return file != 0 && SetFileTime(file, 0, 0, &written) ? 0 : -1;
}

// The listing's own order is the file system's (NTFS sorts by name), which
// says nothing of which drop file is the newest: matches come in the order
// of OrderedSearch, newest last, as on Linux.
static OrderedSearch search;
static bool searchFailed;

bool FindFailed() {
    return searchFailed;
}

// True for a listed entry the DOS search with attribute mask 0 would give.
static bool OrdinaryFile(const WIN32_FIND_DATAA &entry) {
    const DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    if ((entry.dwFileAttributes & kNotOrdinary) != 0) return false;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
    // A link counts as what it points at; a dangling one is no file.
    HANDLE target = CreateFileA(entry.cFileName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (target == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool file = GetFileInformationByHandle(target, &info) &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(target);
    return file;
}

const char *FindNext() {
    if (!OrderedSearchStep(&search)) return 0;
    WIN32_FIND_DATAA entry;
    // Every name is listed and the DOS rule picks: Windows's own wildcards
    // also match long names through their short ones.
    HANDLE find = FindFirstFileA("*", &entry);
    searchFailed = find == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND;
    for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &entry) != 0) {
        if (!DosNameMatches(search.pattern, entry.cFileName) || !OrdinaryFile(entry)) continue;
        long long time = (long long)(((ULONGLONG)entry.ftLastWriteTime.dwHighDateTime << 32) |
                                     entry.ftLastWriteTime.dwLowDateTime);
        OrderedSearchOffer(&search, time, entry.cFileName);
    }
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    return OrderedSearchNext(&search);
}

const char *FindFirst(const char *pattern) {
    searchFailed = false;
    return OrderedSearchStart(&search, pattern) ? FindNext() : 0;
}
