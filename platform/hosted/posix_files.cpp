// DOS meaning on a POSIX directory: names resolve regardless of case, only
// regular files count, and a file without write permission is read-only even
// for root, as the DOS attribute would make it; in the same way a file
// without read permission cannot be opened for reading, even by root.
#include "platform/hosted/posix_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Finds the directory entry that is name regardless of case; fills actual.
static bool Resolve(const char *name, char *actual, size_t capacity) {
    struct stat st;
    if (strlen(name) >= capacity) return false;
    if (lstat(name, &st) == 0) {
        strcpy(actual, name);
        return true;
    }
    DIR *dir = opendir(".");
    if (dir == 0) return false;
    bool found = false;
    while (struct dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name) == 0 && strlen(entry->d_name) < capacity) {
            strcpy(actual, entry->d_name);
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

static bool IsReadOnly(const struct stat &st) {
    return (st.st_mode & S_IWUSR) == 0;
}

int PosixFileOpen(const char *name, FileMode mode) {
    char actual[256];
    bool own = mode == kFileCreateOwn;
    struct stat st;
    if (!Resolve(name, actual, sizeof actual)) {
        if (mode == kFileRead) return -1;
        strcpy(actual, name);
    } else if ((own ? lstat(actual, &st) : stat(actual, &st)) != 0 || !S_ISREG(st.st_mode)) {
        // Looked at first: a pipe or a device is never opened at all.
        return -1;
    }
    // Opened without waiting, so that a pipe put there since cannot hold the
    // open; truncated only once the handle is known to be an ordinary file,
    // and for the program's own files one without a second name.
    int flags = O_CLOEXEC | O_NONBLOCK | (mode == kFileRead ? O_RDONLY : O_WRONLY | O_CREAT);
    int fd = open(actual, flags | (own ? O_NOFOLLOW : 0), 0666);
    if (fd < 0) return -1;
    bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  (mode == kFileRead
                       ? (st.st_mode & S_IRUSR) != 0
                       : !IsReadOnly(st) && (!own || st.st_nlink == 1) && ftruncate(fd, 0) == 0);
    if (!usable) {
        close(fd);
        return -1;
    }
    return fd;
}

int PosixFileRead(int handle, char *buffer, int capacity) {
    for (;;) {
        ssize_t got = read(handle, buffer, (size_t)capacity);
        if (got >= 0) return (int)got;
        if (errno != EINTR) return -1;
    }
}

int PosixFileWrite(int handle, const char *data, int length) {
    for (;;) {
        ssize_t wrote = write(handle, data, (size_t)length);
        if (wrote >= 0) return (int)wrote;
        if (errno != EINTR) return -1;
    }
}

int PosixFileSeek(int handle, long offset) {
    return lseek(handle, offset, SEEK_SET) < 0 ? -1 : 0;
}

int PosixFileClose(int handle) {
    return close(handle) == 0 ? 0 : -1;
}

int PosixFileDelete(const char *name) {
    char actual[256];
    struct stat st;
    if (!Resolve(name, actual, sizeof actual) || lstat(actual, &st) != 0) return -1;
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) return -1;
    return unlink(actual) == 0 ? 0 : -1;
}

int PosixFileRename(const char *from, const char *to) {
    char actualFrom[256], actualTo[256];
    if (!Resolve(from, actualFrom, sizeof actualFrom)) return -1;
    // DOS never renames over an existing file.
    if (Resolve(to, actualTo, sizeof actualTo)) return -1;
    return rename(actualFrom, to) == 0 ? 0 : -1;
}

static struct {
    DIR *dir;
    char pattern[16];
    char name[13];
} search;

const char *PosixFindNext() {
    if (search.dir == 0) return 0;
    while (struct dirent *entry = readdir(search.dir)) {
        struct stat st;
        if (!DosNameMatches(search.pattern, entry->d_name)) continue;
        // Links count by what they point at; a dangling one is no file.
        if (stat(entry->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        size_t i = 0;
        for (; entry->d_name[i] != 0 && i < sizeof search.name - 1; ++i) {
            char c = entry->d_name[i];
            search.name[i] = (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        search.name[i] = 0;
        return search.name;
    }
    closedir(search.dir);
    search.dir = 0;
    return 0;
}

const char *PosixFindFirst(const char *pattern) {
    if (search.dir != 0) closedir(search.dir);
    search.dir = 0;
    if (strlen(pattern) >= sizeof search.pattern) return 0;
    strcpy(search.pattern, pattern);
    search.dir = opendir(".");
    return PosixFindNext();
}
