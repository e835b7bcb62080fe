// DOS meaning on a POSIX directory: names resolve regardless of case, only
// regular files count, and a file without write permission is read-only even
// for root, as the DOS attribute would make it; in the same way a file
// without read permission cannot be opened for reading, even by root.
#include "platform/hosted/posix_files.h"

#include "platform/hosted/dir_listing.h"
#include "platform/hosted/run_lock.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Finds the directory entry that is name regardless of case; fills actual.
static bool Resolve(const char *name, char *actual, size_t capacity) {
    int listed = ListingResolve(name, actual, capacity);
    if (listed >= 0) return listed == 1;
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

// A file the run has just closed may still be open on a network share's
// server for a moment: FUSE lets a handle go only after close returns, and
// SMB (smbnetfs) refuses to remove or rename an open file with EBUSY. Such
// a step is tried again for about a second.
static bool Busy(int tries) {
    if (errno != EBUSY || tries >= 100) return false;
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, 0);
    return true;
}

static int Unlink(const char *name) {
    for (int tries = 0;; ++tries) {
        if (unlink(name) == 0) return 0;
        if (!Busy(tries)) return -1;
    }
}

static int Rename(const char *from, const char *to) {
    for (int tries = 0;; ++tries) {
        if (rename(from, to) == 0) return 0;
        if (!Busy(tries)) return -1;
    }
}

// True when the entry name is not there at all, whatever the run's listing
// still holds: on a network share another run may have removed it since,
// and the share's listing not caught up (smbnetfs).
static bool Gone(const char *name) {
    struct stat st;
    return lstat(name, &st) != 0 && errno == ENOENT;
}

// A file opened to be written is not emptied at the open: it is written over
// in place and cut where the writing ended once it is finished, when its
// time is set or at its close. Writing over the pages a file has costs half
// of emptying it and filling it anew, and the file ends up the same.
enum { kCutHandles = 256 };
static bool cutAtEnd[kCutHandles];
// The name each handle open for writing was opened by, for the listing: its
// time changes with every write, the cut and the time set.
static char writtenName[kCutHandles][16];
// Each handle's file length as its open's look saw it; -1: not known.
static long lengthAtOpen[kCutHandles];
// The time each handle open for writing was given, for its close.
static bool timeKept[kCutHandles];
static struct timespec keptTime[kCutHandles];

// The file closed last that was given a time, by its name, and that time.
static char timedName[16];
static struct timespec timedTime;

// Gives the file name both its times, the access time as it has it now,
// and keeps it as the file timed last.
static void SetTimesByName(const char *name, const struct timespec *changed) {
    struct stat st;
    if (strlen(name) >= sizeof timedName || stat(name, &st) != 0) return;
    struct timespec times[2] = {st.st_atim, *changed};
    utimensat(AT_FDCWD, name, times, 0);
    strcpy(timedName, name);
    timedTime = *changed;
}

// After the file timed last was renamed to to: its time once more, by its
// new name. smbnetfs closes a file on the server only some time after the
// close returns, and a close that comes after the time dates it anew; by
// the end of a rename it has come.
static void RetimeRenamed(const char *from, const char *to) {
    if (timedName[0] == 0 || strcmp(timedName, from) != 0) return;
    timedName[0] = 0;
    SetTimesByName(to, &timedTime);
}

// Cuts a file opened to be written where its writing ended; 0 on success.
static int CutWhereWritten(int handle) {
    if (handle < 0 || handle >= kCutHandles || !cutAtEnd[handle]) return 0;
    off_t end = lseek(handle, 0, SEEK_CUR);
    if (end < 0 || ftruncate(handle, end) != 0) return -1;
    cutAtEnd[handle] = false;
    return 0;
}

int PosixFileOpen(const char *name, FileMode mode) {
    char actual[256];
    bool own = mode == kFileCreateOwn || mode == kFileReadOwn;
    bool reading = mode == kFileRead || mode == kFileReadOwn;
    bool update = mode == kFileUpdate;
    struct stat st;
    bool existed = true;
    bool listed = Resolve(name, actual, sizeof actual);
    if (listed && (own || !ListingSawFile(actual)) &&
        ((own ? lstat(actual, &st) : stat(actual, &st)) != 0 || !S_ISREG(st.st_mode))) {
        // A name the listing holds and the host no longer has is no file:
        // one to create is simply made.
        bool gone = !reading && !update && Gone(actual);
        // Looked at first: a pipe or a device is never opened at all.
        if (!gone) return -1;
        listed = false;
    }
    if (!listed) {
        if (reading || update) return -1;
        strcpy(actual, name);
        existed = false;
    }
    // Opened without waiting, so that a pipe put there since cannot hold the
    // open; written over only once the handle is known to be an ordinary
    // file, and for the program's own files one without a second name. A
    // file of the program's own is its owner's alone until it is given the
    // drop file's rights.
    // The program starts no other, so its handles need no close-on-exec
    // (which musl sets with a call of its own for each open).
    int flags = O_NONBLOCK | (reading ? O_RDONLY : update ? O_RDWR : O_WRONLY | O_CREAT);
    int fd = open(actual, flags | (own ? O_NOFOLLOW : 0), own ? 0600 : 0666);
    if (fd < 0) return -1;
    bool creating = mode == kFileCreate || mode == kFileCreateOwn;
    // A handle past the table cannot wait for its cut: it is emptied now.
    bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  (reading  ? (st.st_mode & S_IRUSR) != 0 && (!own || st.st_nlink == 1)
                   : update ? !IsReadOnly(st) && (st.st_mode & S_IRUSR) != 0
                            : !IsReadOnly(st) && (!own || st.st_nlink == 1) &&
                                  (fd < kCutHandles || ftruncate(fd, 0) == 0));
    if (!usable) {
        close(fd);
        return -1;
    }
    // A file that opened empty has nothing past where its writing will end.
    if (creating && fd < kCutHandles && st.st_size > 0) cutAtEnd[fd] = true;
    if (fd < kCutHandles) lengthAtOpen[fd] = creating ? -1 : (long)st.st_size;
    if (!reading) {
        if (existed)
            ListingChanged(actual);
        else
            ListingAdded(actual);
        if (fd < kCutHandles && strlen(actual) < sizeof writtenName[fd])
            strcpy(writtenName[fd], actual);
    }
    return fd;
}

int PosixFileCommit(int handle) {
    if (CutWhereWritten(handle) != 0) return -1;
    return fsync(handle) == 0 ? 0 : -1;
}

int PosixFileTruncate(int handle) {
    off_t end = lseek(handle, 0, SEEK_CUR);
    return end >= 0 && ftruncate(handle, end) == 0 ? 0 : -1;
}

int PosixFileTakeAccess(int handle, int like) {
    struct stat st;
    if (fstat(like, &st) != 0 || fchmod(handle, st.st_mode & 07777) != 0) return -1;
    // Only root may give a file away; an owner who is not may still give
    // it a group of its own. Neither is a failure where it is not allowed.
    if (fchown(handle, st.st_uid, st.st_gid) != 0 && fchown(handle, (uid_t)-1, st.st_gid) != 0) {
    }
    // The owner or group just set can clear the set-id bits: the mode again.
    if ((st.st_mode & (S_ISUID | S_ISGID)) == 0) return 0;
    return fchmod(handle, st.st_mode & 07777) == 0 ? 0 : -1;
}

long PosixFileLength(const char *name) {
    char actual[256];
    struct stat st;
    if (!Resolve(name, actual, sizeof actual) || stat(actual, &st) != 0) return -1;
    return (long)st.st_size;
}

int PosixFileSyncDirectory() {
    // The directory the run holds locked is the one it works in.
    if (ListingDirectory() >= 0) return fsync(ListingDirectory()) == 0 ? 0 : -1;
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -1;
    int synced = fsync(fd);
    close(fd);
    return synced == 0 ? 0 : -1;
}

// Two names of one file that the host shows as two files (sshfs gives each
// name an inode of its own and one link) rename as POSIX has it: nothing
// happens and the call succeeds. The source name still there after a
// rename is therefore the file now under the new name, and it goes, as the
// rename would have taken it. 0 unless from is surely still there: a look
// that fails leaves the rename's own answer, since the new text may have
// taken its place already. A name that differs from to in case alone is
// to itself on a share that matches names regardless of case (SMB).
static int TakeSourceLeft(const char *from, const char *to) {
    struct stat st;
    if (strcasecmp(from, to) == 0 || lstat(from, &st) != 0) return 0;
    return Unlink(from);
}

SwapResult PosixFileLink(const char *from, const char *to) {
    struct stat st;
    if (lstat(from, &st) != 0 || !S_ISREG(st.st_mode)) return kSwapUnable;
    if (st.st_nlink != 1) return kSwapUnable;
    if (link(from, to) != 0) return errno == EPERM || errno == EXDEV ? kSwapUnable : kSwapFailed;
    ListingAdded(to);
    return kSwapDone;
}

// Whether the entry to is one a rename may replace: an ordinary writable
// file of one name, or of two where the second is also. kSwapUnable where a
// rename would part it from its other names or from a link's target. What
// the entry holds goes to st.
static SwapResult SwapTarget(const char *to, const char *also, struct stat &st) {
    struct stat other;
    if (lstat(to, &st) != 0) return kSwapFailed;
    if (S_ISLNK(st.st_mode)) return kSwapUnable;
    if (!S_ISREG(st.st_mode) || IsReadOnly(st)) return kSwapFailed;
    bool shared = false;
    if (also != 0 && lstat(also, &other) == 0)
        shared = other.st_dev == st.st_dev && other.st_ino == st.st_ino;
    else if (also != 0 && errno != ENOENT)
        return kSwapFailed;
    return st.st_nlink == (shared ? 2u : 1u) ? kSwapDone : kSwapUnable;
}

bool PosixFileCanSwapIn(const char *to, const char *also) {
    struct stat st;
    return SwapTarget(to, also, st) != kSwapUnable;
}

bool PosixFileIsOwn(const char *name, const char *also) {
    char actual[256], other[256];
    struct stat st, second;
    if (!Resolve(name, actual, sizeof actual) || lstat(actual, &st) != 0) return true;
    if (S_ISLNK(st.st_mode)) return false;
    if (st.st_nlink == 1) return true;
    // Its one other name must be also, in this directory.
    return st.st_nlink == 2 && Resolve(also, other, sizeof other) && lstat(other, &second) == 0 &&
           second.st_dev == st.st_dev && second.st_ino == st.st_ino;
}

SwapResult PosixFileSwapIn(const char *from, const char *to, const char *also) {
    // Only the entry of exactly this name; a rename would part a link, or a
    // file of several names, from what it is.
    // Only a file of one name takes its place: never a link, whose target
    // would be there to write through, nor a name of another file.
    // A look that fails is no answer: taken for "cannot", it would send a
    // copy in place through a drop file whose second name is the save file.
    struct stat other;
    if (lstat(from, &other) != 0) return kSwapFailed;
    // A read-only file would leave the drop file read-only in its place.
    if (!S_ISREG(other.st_mode) || other.st_nlink != 1 || IsReadOnly(other)) return kSwapUnable;
    struct stat st;
    SwapResult target = SwapTarget(to, also, st);
    if (target != kSwapDone) return target;
    // The drop file's date and time stay with its entry: the file that takes
    // its place takes them first (a refused time is no failure).
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (utimensat(AT_FDCWD, from, times, AT_SYMLINK_NOFOLLOW) == 0) ListingChanged(from);
    if (Rename(from, to) != 0) return kSwapFailed;
    ListingRenamed(from, to);
    if (TakeSourceLeft(from, to) != 0) return kSwapFailed;
    RetimeRenamed(from, to);
    // The rename is made; a directory that does not say so at once still
    // shows the old text or the new, both whole.
    PosixFileSyncDirectory();
    return kSwapDone;
}

int PosixFileRead(int handle, char *buffer, int capacity) {
    for (;;) {
        ssize_t got = read(handle, buffer, (size_t)capacity);
        if (got >= 0) return (int)got;
        if (errno != EINTR) return -1;
    }
}

long PosixFileLengthAtOpen(int handle) {
    return handle >= 0 && handle < kCutHandles ? lengthAtOpen[handle] : -1;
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
    int cut = CutWhereWritten(handle);
    bool known = handle >= 0 && handle < kCutHandles;
    int closed = close(handle);
    if (known) {
        cutAtEnd[handle] = false;
        lengthAtOpen[handle] = -1;
        // A share may take a time only from a file no longer open for
        // writing: SMB through smbnetfs sets it on the server by name while
        // the written handle is still open there, and that handle's close
        // then dates the file anew. The kept time goes on again by name
        // (and after the file's next rename, RetimeRenamed).
        if (timeKept[handle] && writtenName[handle][0] != 0)
            SetTimesByName(writtenName[handle], &keptTime[handle]);
        timeKept[handle] = false;
        if (writtenName[handle][0] != 0) ListingChanged(writtenName[handle]);
        writtenName[handle][0] = 0;
    }
    return closed == 0 && cut == 0 ? 0 : -1;
}

int PosixFileDelete(const char *name) {
    char actual[256];
    struct stat st;
    if (!Resolve(name, actual, sizeof actual) || lstat(actual, &st) != 0) return -1;
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) return -1;
    if (Unlink(actual) != 0) return -1;
    ListingRemoved(actual);
    return 0;
}

// Whether a rename to the name to would meet a file there. The name is one
// of the program's own, spelt as it pairs with its drop file: where names
// keep case, a file of another spelling is another file (an earlier
// caller's DORINFO1.$$$ beside dorinfo1.def), while a file system that
// folds case finds a file of any spelling under this one.
static bool NameTaken(const char *to) {
    char actual[256];
    int listed = ListingResolve(to, actual, sizeof actual);
    if (listed == 0) return false;
    // A name the listing holds that another run has removed since is free.
    if (listed == 1 && strcmp(actual, to) == 0) return !Gone(actual);
    struct stat st;
    return lstat(to, &st) == 0 || errno != ENOENT;
}

int PosixFileRename(const char *from, const char *to) {
    char actualFrom[256];
    if (!Resolve(from, actualFrom, sizeof actualFrom)) return -1;
    // DOS never renames over an existing file.
    if (NameTaken(to)) return -1;
    if (Rename(actualFrom, to) != 0) return -1;
    ListingRenamed(actualFrom, to);
    RetimeRenamed(actualFrom, to);
    return TakeSourceLeft(actualFrom, to);
}

// The modification time's timespec, as it is, in the words of a FileTime.
static_assert(sizeof(struct timespec) <= sizeof(FileTime), "a timespec fits a FileTime");

int PosixFileGetTime(int handle, FileTime *time) {
    struct stat st;
    if (fstat(handle, &st) != 0) return -1;
    memcpy(time->words, &st.st_mtim, sizeof st.st_mtim);
    return 0;
}

int PosixFileSetTime(int handle, const FileTime *time) {
    // The cut would date the file anew: it comes first (and is tried again
    // at the close, which reports it, when it fails here).
    CutWhereWritten(handle);
    // The access time stays as it is, given as read: a host may take a
    // time only as a pair (smbnetfs answers a call that leaves one of them
    // out, UTIME_OMIT, with success and changes nothing); where it cannot
    // be read, it is left out all the same.
    struct stat st;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    if (fstat(handle, &st) == 0) times[0] = st.st_atim;
    memcpy(&times[1], time->words, sizeof times[1]);
    if (futimens(handle, times) != 0) return -1;
    if (handle < kCutHandles) {
        timeKept[handle] = true;
        keptTime[handle] = times[1];
    }
    return 0;
}

// A POSIX directory keeps no order of its own: matches come in the order
// of OrderedSearch, newest last.
static OrderedSearch search;
static bool searchFailed;

bool PosixFindFailed() {
    return searchFailed;
}

const char *PosixFindNext() {
    if (!OrderedSearchStep(&search)) return 0;
    int listed = ListingOffer(&search);
    if (listed >= 0) {
        if (listed == 0) searchFailed = true;
        return OrderedSearchNext(&search);
    }
    // Each step lists the directory anew; a failure in any listing leaves
    // the whole search unsure.
    DIR *dir = opendir(".");
    if (dir == 0) searchFailed = true;
    while (dir != 0) {
        errno = 0;
        struct dirent *entry = readdir(dir);
        if (entry == 0) {
            if (errno != 0) searchFailed = true;
            break;
        }
        struct stat st;
        if (!DosNameMatches(search.pattern, entry->d_name)) continue;
        // Links count by what they point at; a dangling one is no file. A
        // name that cannot be looked at may be the very file searched for.
        if (stat(entry->d_name, &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) searchFailed = true;
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        long long time = (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
        OrderedSearchOffer(&search, time, entry->d_name);
    }
    if (dir != 0) closedir(dir);
    return OrderedSearchNext(&search);
}

const char *PosixFindFirst(const char *pattern) {
    searchFailed = false;
    return OrderedSearchStart(&search, pattern) ? PosixFindNext() : 0;
}

const char *PosixRunLock() {
    // The lock goes with the open directory, so with the process: nothing
    // is left on disk, and a run that dies holds nothing.
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    // A directory that cannot be opened cannot be searched either, which
    // the run reports in its own words before it touches a file.
    if (fd < 0) return 0;
    for (int tries = 0; tries < 100; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ListingAllow(fd);
            return 0;
        }
        // A lock the file system cannot give (ENOLCK on an NFS mount
        // without its lock daemon) keeps no second run out: the run stops
        // before its first file step rather than go on unlocked.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return kRunLockRefused;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, 0);
    }
    close(fd);
    return kRunLockHeld;
}

static sigset_t heldSignals;

void PosixHoldBreaks() {
    sigemptyset(&heldSignals);
    sigaddset(&heldSignals, SIGHUP);
    sigaddset(&heldSignals, SIGINT);
    sigaddset(&heldSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &heldSignals, 0);
}

void PosixReleaseBreaks() {
    // A signal held back acts now, with the files whole.
    sigprocmask(SIG_UNBLOCK, &heldSignals, 0);
}
