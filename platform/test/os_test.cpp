// The test target: the Linux file services with faults injected on a
// countdown, reads that come short, and crashes at a chosen step, probes that
// report whatever host a test sets, and a screen model that is written out
// for comparison when the process ends.
#include "platform/test/test_host.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/hosted/dir_listing.h"
#include "platform/hosted/posix_files.h"
#include "platform/hosted/screen_model.h"
#include "platform/os.h"

TestHostSettings TestHost;
FailedStep FaultFailed;

static int stepCounts[kFileSteps];
static bool faultFired;

// With a fault file, the handles open on it (the opening asked for) count.
enum { kHandles = 64 };
static bool handleCounts[kHandles];
static long keptBytes[kHandles]; // what a lying disk kept of each file
static int faultFileOpenings;

static bool IsFaultFile(const char *name) {
    return TestHost.faultFile == 0 || strcasecmp(name, TestHost.faultFile) == 0;
}

static bool HandleCounts(int handle) {
    return TestHost.faultFile == 0 || (handle >= 0 && handle < kHandles && handleCounts[handle]);
}

// ---- Crashes -------------------------------------------------------------
// For a power cut every file opened for writing is followed, by a handle of
// the platform's own far above the program's, with what it held at its last
// commit (or when it was first opened): all that a disk holds for certain.
// The handle reaches the file under whatever name it has got since.

enum { kFollowHandles = 400 };

struct Durable {
    dev_t device;
    ino_t inode;
    int handle;
    std::string bytes;
    struct timespec changed;
};
static std::vector<Durable> durable;

static Durable *DurableOf(int handle) {
    struct stat st;
    if (fstat(handle, &st) != 0) return 0;
    for (Durable &d : durable)
        if (d.device == st.st_dev && d.inode == st.st_ino) return &d;
    return 0;
}

// What the file holds now is what a power cut leaves of it.
static void MakeDurable(Durable *d) {
    d->bytes.clear();
    char block[4096];
    off_t at = 0;
    for (ssize_t got; (got = pread(d->handle, block, sizeof block, at)) > 0; at += got)
        d->bytes.append(block, (size_t)got);
    struct stat st;
    if (fstat(d->handle, &st) == 0) d->changed = st.st_mtim;
}

static void FollowWrites(int handle) {
    if (!TestHost.crashPowerCut || DurableOf(handle) != 0) return;
    char path[32];
    snprintf(path, sizeof path, "/proc/self/fd/%d", handle);
    int own = open(path, O_RDWR | O_CLOEXEC);
    if (own < 0) return;
    int high = fcntl(own, F_DUPFD_CLOEXEC, (int)kFollowHandles);
    close(own);
    struct stat st;
    if (high < 0 || fstat(high, &st) != 0) return;
    durable.push_back({st.st_dev, st.st_ino, high, std::string(), st.st_mtim});
    MakeDurable(&durable.back());
}

// Stops the process dead: the stream buffers and the result file are lost,
// and after a power cut each followed file holds what it durably held.
[[noreturn]] static void Crash() {
    if (TestHost.crashPowerCut)
        for (const Durable &d : durable) {
            ssize_t size = (ssize_t)d.bytes.size();
            if (ftruncate(d.handle, 0) != 0 ||
                pwrite(d.handle, d.bytes.data(), d.bytes.size(), 0) != size)
                perror("power cut");
            struct timespec times[2] = {{0, UTIME_OMIT}, d.changed};
            futimens(d.handle, times);
        }
    _exit(kCrashStatus);
}

// Counts one step of kind; true when this one is to fail. applies is false
// for a step on a file other than the fault file; name and mode say what
// the step was on, for FaultFailed.
static bool Fails(FileStep kind, bool applies = true, const char *name = 0, int mode = -1) {
    if (TestHost.crashCountdown > 0 && --TestHost.crashCountdown == 0) Crash();
    ++stepCounts[kind];
    if (faultFired && (TestHost.thenSteps & (1u << kind)) != 0) return true;
    if (!applies || (TestHost.faultSteps & (1u << kind)) == 0 || TestHost.faultCountdown <= 0)
        return false;
    faultFired = --TestHost.faultCountdown == 0;
    if (faultFired) {
        FaultFailed.kind = kind;
        FaultFailed.mode = mode;
        snprintf(FaultFailed.name, sizeof FaultFailed.name, "%s", name != 0 ? name : "");
    }
    return faultFired;
}

// ---- Screen --------------------------------------------------------------

void VideoQueryMode(VideoMode *mode) {
    mode->rows = Screen.rows;
    mode->cols = Screen.cols;
    mode->text = !TestHost.graphicsMode;
}

// Direct writes are refused in a graphics mode, so a test shows that the
// writer kept to the BIOS there.
void VideoPokeCell(int row, int col, unsigned char ch, unsigned char attr) {
    if (TestHost.graphicsMode) return;
    Screen.cells[row][col] = {ch, attr};
}

void VideoPokeScrollUp(unsigned char attr) {
    if (TestHost.graphicsMode) return;
    ScreenScrollUp(1, attr);
}

void VideoSync() {}

// ---- The log ---------------------------------------------------------------

bool ScreenUnseen() {
    return TestHost.screenUnseen;
}

// The bytes as the core gives them, so that a test sees what the core chose.
void LogLine(const char *text, int length) {
    if (TestHost.logPath == 0) return;
    if (FILE *log = fopen(TestHost.logPath, "ab")) {
        fwrite(text, 1, (size_t)length, log);
        fputc('\n', log);
        fclose(log);
    }
}

// ---- Files ---------------------------------------------------------------

int FileOpen(const char *name, FileMode mode) {
    bool counts = IsFaultFile(name);
    if (counts && TestHost.faultFile != 0) {
        ++faultFileOpenings;
        counts = TestHost.faultOpening == 0 || faultFileOpenings == TestHost.faultOpening;
    }
    if (Fails(kStepOpen, counts, name, mode)) return -1;
    int handle = PosixFileOpen(name, mode);
    if (handle >= 0 && handle < kHandles) {
        handleCounts[handle] = counts;
        keptBytes[handle] = 0;
    }
    if (handle >= 0 && mode != kFileRead && mode != kFileReadOwn) FollowWrites(handle);
    return handle;
}

// The bytes a read returns at most under a cap: readCap, or a count from 1
// to it drawn by readSeed, the same on every run of one seed.
static int ReadCap() {
    static unsigned state;
    if (TestHost.readSeed == 0) return TestHost.readCap;
    if (state == 0) state = TestHost.readSeed;
    // xorshift32: no state of zero, and a new count every read.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return 1 + (int)(state % (unsigned)TestHost.readCap);
}

int FileRead(int handle, char *buffer, int capacity) {
    if (Fails(kStepRead, HandleCounts(handle))) return -1;
    if (TestHost.readCap > 0 && capacity > 0) {
        int cap = ReadCap();
        if (capacity > cap) capacity = cap;
    }
    return PosixFileRead(handle, buffer, capacity);
}

long FileLengthAtOpen(int handle) {
    return TestHost.lengthUnknown ? -1 : PosixFileLengthAtOpen(handle);
}

int FileWrite(int handle, const char *data, int length) {
    if (handle == kStdoutHandle && TestHost.stdoutIsConsole) {
        ScreenTeletype(data, length);
        if (FILE *copy = fopen(TestHost.stdoutCopyPath, "ab")) {
            fwrite(data, 1, (size_t)length, copy);
            fclose(copy);
        }
        return length;
    }
    if (handle != kStdoutHandle && Fails(kStepWrite, HandleCounts(handle))) return -1;
    if (handle != kStdoutHandle && TestHost.diskKeeps >= 0 && handle < kHandles) {
        // The disk takes every byte and keeps only what fits.
        long room = TestHost.diskKeeps - keptBytes[handle];
        int keep = room < length ? (room > 0 ? (int)room : 0) : length;
        if (keep > 0 && PosixFileWrite(handle, data, keep) != keep) return -1;
        keptBytes[handle] += keep;
        return length;
    }
    return PosixFileWrite(handle, data, length);
}

int FileSeek(int handle, long offset) {
    return PosixFileSeek(handle, offset);
}

int FileClose(int handle) {
    if (handle == kStdoutHandle) return PosixFileClose(handle);
    // A failed close still gives the handle back, as DOS does.
    bool fail = Fails(kStepClose, HandleCounts(handle));
    int closed = PosixFileClose(handle);
    return fail ? -1 : closed;
}

bool FileIsDevice(int handle) {
    if (handle == kStdoutHandle) return TestHost.stdoutIsConsole;
    return isatty(handle) != 0;
}

int FileDelete(const char *name) {
    return Fails(kStepDelete, IsFaultFile(name), name) ? -1 : PosixFileDelete(name);
}

int FileRename(const char *from, const char *to) {
    return Fails(kStepRename, IsFaultFile(from), from) ? -1 : PosixFileRename(from, to);
}

int FileCommit(int handle) {
    if (Fails(kStepCommit, HandleCounts(handle)) || PosixFileCommit(handle) != 0) return -1;
    if (Durable *d = TestHost.crashPowerCut ? DurableOf(handle) : 0) MakeDurable(d);
    return 0;
}

// A host that cannot swap stands for DOS, whose close writes the time with
// the entry.
bool FileInPlaceKeepsTime() {
    return TestHost.swapUnable;
}

int FileTruncate(int handle) {
    return Fails(kStepWrite, HandleCounts(handle)) ? -1 : PosixFileTruncate(handle);
}

int FileTakeAccess(int handle, int like) {
    return PosixFileTakeAccess(handle, like);
}

long FileLength(const char *name) {
    return PosixFileLength(name);
}

// A host that cannot swap (swapUnable) is taken for one without second
// names too, as DOS is.
SwapResult FileLink(const char *from, const char *to) {
    if (Fails(kStepSwap, IsFaultFile(from), from)) return kSwapFailed;
    return TestHost.swapUnable ? kSwapUnable : PosixFileLink(from, to);
}

SwapResult FileSwapIn(const char *from, const char *to, const char *also) {
    if (Fails(kStepSwap, IsFaultFile(from), from)) return kSwapFailed;
    return TestHost.swapUnable ? kSwapUnable : PosixFileSwapIn(from, to, also);
}

bool FileCanSwapIn(const char *to, const char *also) {
    return !TestHost.swapUnable && PosixFileCanSwapIn(to, also);
}

bool FileIsOwn(const char *name, const char *also) {
    return PosixFileIsOwn(name, also);
}

int FileSyncDirectory() {
    return Fails(kStepCommit, TestHost.faultFile == 0) ? -1 : PosixFileSyncDirectory();
}

const char *RunLock() {
    const char *refused = PosixRunLock();
    if (refused != 0 || TestHost.staleName == 0) return refused;
    // Only a name that is not there already: the listing is taken with it,
    // then it goes behind the run's back.
    int made = open(TestHost.staleName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) return 0;
    close(made);
    char actual[16];
    ListingResolve(TestHost.staleName, actual, sizeof actual);
    unlink(TestHost.staleName);
    return 0;
}

void HoldBreaks() {}

int FileGetTime(int handle, FileTime *time) {
    return PosixFileGetTime(handle, time);
}

int FileSetTime(int handle, const FileTime *time) {
    return PosixFileSetTime(handle, time);
}

// The whole listing is taken at the first call, so that it can be put in
// the order the test asks for.
static std::vector<std::string> listing;
static size_t listed;

static bool searchFailed;

static const char *NextListed() {
    searchFailed = Fails(kStepSearch, TestHost.faultFile == 0);
    if (searchFailed || listed >= listing.size()) return 0;
    return listing[listed++].c_str();
}

bool FindFailed() {
    return searchFailed || PosixFindFailed();
}

const char *FindFirst(const char *pattern) {
    listing.clear();
    listed = 0;
    for (const char *name = PosixFindFirst(pattern); name != 0; name = PosixFindNext())
        listing.push_back(name);
    if (TestHost.order != kListAsIs) std::sort(listing.begin(), listing.end());
    if (TestHost.order == kListReverse) std::reverse(listing.begin(), listing.end());
    return NextListed();
}

const char *FindNext() {
    return NextListed();
}

// ---- Host probes ---------------------------------------------------------

void HostInt21(Registers *regs) {
    if ((regs->ax >> 8) == 0x30) {
        regs->ax = TestHost.int21Version;
    } else if (regs->ax == 0x2B01) {
        regs->ax = TestHost.int21Desqview;
        regs->bx = TestHost.desqviewVersion;
    }
}

void HostInt2F(Registers *regs) {
    if (regs->ax == 0x4680)
        regs->ax = TestHost.int2F4680;
    else if (regs->ax == 0x1600)
        regs->ax = TestHost.int2F1600;
}

// ---- Process -------------------------------------------------------------

void OsExit(int status) {
    if (TestHost.resultPath != 0) {
        if (FILE *out = fopen(TestHost.resultPath, "wb")) {
            fprintf(out, "status %d rows %d cols %d cursor %d %d bells %u\nsteps", status,
                    Screen.rows, Screen.cols, Screen.row, Screen.col, Screen.bells);
            for (int i = 0; i < kFileSteps; ++i)
                fprintf(out, " %d", stepCounts[i]);
            fputc('\n', out);
            for (int r = 0; r < Screen.rows; ++r)
                for (int c = 0; c < Screen.cols; ++c) {
                    fputc(Screen.cells[r][c].ch, out);
                    fputc(Screen.cells[r][c].attr, out);
                }
            fclose(out);
        }
    }
    if (TestHost.exitHook != 0) TestHost.exitHook(status);
    _exit(status & 0xFF);
}
