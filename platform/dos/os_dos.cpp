// The MS-DOS target: os.h over INT 21h, INT 10h, INT 2Fh and video memory,
// and the C++ side of the start-up. Shared by the builds of both compilers;
// what they differ in is below machine.h.
#include "frame/host.h"
#include "frame/run.h"
#include "platform/dos/machine.h"
#include "platform/os.h"

// ---- Screen --------------------------------------------------------------
// Everything goes to display page 0, the page DOS and the BIOS start on.

// The screen as last queried; the direct path and the scroll need its size.
static struct {
    bool known;
    TextGeometry geometry;
} screen;

void VideoQueryMode(VideoMode *mode) {
    screen.geometry = QueryGeometry();
    screen.known = true;
    mode->rows = screen.geometry.rows;
    mode->cols = screen.geometry.cols;
    mode->text = screen.geometry.mode <= 3 || screen.geometry.mode == 7;
}

static void KnowScreen() {
    if (screen.known) return;
    VideoMode mode;
    VideoQueryMode(&mode);
}

void VideoGetCursor(int *row, int *col) {
    CallRegs regs = {0x0300, 0, 0, 0, 0};
    DosInt10(&regs);
    *row = regs.dx >> 8;
    *col = regs.dx & 0xFF;
}

void VideoSetCursor(int row, int col) {
    CallRegs regs = {0x0200, 0, 0, (unsigned short)((row << 8) | (col & 0xFF)), 0};
    DosInt10(&regs);
}

unsigned char VideoAttrAtCursor() {
    CallRegs regs = {0x0800, 0, 0, 0, 0};
    DosInt10(&regs);
    return (unsigned char)(regs.ax >> 8);
}

void VideoPokeCell(int row, int col, unsigned char ch, unsigned char attr) {
    KnowScreen();
    unsigned short offset = (unsigned short)((row * screen.geometry.cols + col) * 2);
    DosPokeWord(screen.geometry.segment, offset, (unsigned short)((attr << 8) | ch));
}

void VideoPokeScrollUp(unsigned char attr) {
    KnowScreen();
    CellScroll scroll;
    scroll.segment = screen.geometry.segment;
    scroll.from = (unsigned short)(screen.geometry.cols * 2);
    scroll.count = (unsigned short)((screen.geometry.rows - 1) * screen.geometry.cols);
    scroll.blanks = (unsigned short)screen.geometry.cols;
    scroll.blank = (unsigned short)((attr << 8) | ' ');
    DosScrollCells(&scroll);
}

void VideoBiosWriteCell(unsigned char ch, unsigned char attr) {
    CallRegs regs = {(unsigned short)(0x0900 | ch), attr, 1, 0, 0};
    DosInt10(&regs);
}

void VideoBiosScrollUp(int lines, unsigned char attr) {
    KnowScreen();
    CallRegs regs = {
        (unsigned short)(0x0600 | (lines & 0xFF)), (unsigned short)(attr << 8), 0,
        (unsigned short)(((screen.geometry.rows - 1) << 8) | ((screen.geometry.cols - 1) & 0xFF)),
        0};
    DosInt10(&regs);
}

void VideoBell() {
    CallRegs regs = {0x0E07, 0, 0, 0, 0};
    DosInt10(&regs);
}

void VideoSync() {
    // Video memory and the BIOS show every cell as soon as it is stored.
}

// ---- The log ---------------------------------------------------------------
// DOS always has a screen; its builds keep no log line (EMU_LOG_LINE 0), so
// nothing calls these.

bool ScreenUnseen() {
    return false;
}

void LogLine(const char *, int) {}

// ---- Files ---------------------------------------------------------------

// Runs a DOS call that answers with AX (a handle, or a count of at most the
// 32767 bytes asked for); returns AX, or -1 on failure.
static int DosCall(CallRegs *regs) {
    if (DosInt21(regs)) return -1;
    return (int)regs->ax;
}

// The same with the registers given: one call site for the many file calls
// costs less than filling a record at each.
static int Dos(unsigned short ax, int bx, unsigned short cx, unsigned short dx) {
    CallRegs regs = {ax, (unsigned short)bx, cx, dx, 0};
    return DosCall(&regs);
}

// What the run's handles are open for: a file created and not written yet,
// a file written over in place, or anything else.
enum { kHandles = 32 };
enum HandleUse { kOtherUse, kCreatedUse, kUpdateUse };
static unsigned char handleUse[kHandles];

// DOS has no links: the program's own files are created like any other. A
// device driver's name opens as the device, which is no file of ours.
int FileOpen(const char *name, FileMode mode) {
    // Open for reading, create (which empties), or open for reading and
    // writing, which a read-only file refuses. Where SHARE is loaded, a file
    // open to be rewritten denies writing to any other run (which then fails
    // at its own open, having made nothing) and a reading open denies
    // nothing, so the run's own reads of it go on; without SHARE the
    // sharing bits mean nothing.
    // A file DOS lists is one of one name: the program's own leftovers read
    // as any file does.
    bool reading = mode == kFileRead || mode == kFileReadOwn;
    unsigned short function = reading ? 0x3D40 : mode == kFileUpdate ? 0x3D22 : 0x3C00;
    int handle = Dos(function, 0, 0, Near(name));
    if (handle >= 0 && FileIsDevice(handle)) {
        FileClose(handle);
        return -1;
    }
    if (handle >= 0 && handle < kHandles)
        handleUse[handle] = (unsigned char)(function == 0x3C00   ? kCreatedUse
                                            : function == 0x3D22 ? kUpdateUse
                                                                 : kOtherUse);
    return handle;
}

// True under DOSBox (and the emulators grown from it), whose BIOS names it
// at F000:E061 ("DOSBox FakeBIOS v1.0").
static bool UnderDosbox() {
    static const char kName[] = "DOSBox";
    for (int i = 0; kName[i] != 0; ++i)
        if (DosPeekByte(0xF000, (unsigned short)(0xE061 + i)) != (unsigned char)kName[i])
            return false;
    return true;
}

// True when the current drive has no free cluster (function 36h: AX the
// sectors of a cluster, FFFFh for no such drive, BX the free clusters).
static bool DiskFull() {
    CallRegs regs = {0x3600, 0, 0, 0, 0};
    DosInt21(&regs);
    return regs.ax != 0xFFFF && regs.bx == 0;
}

int FileRead(int handle, char *buffer, int capacity) {
    if (capacity <= 0) return 0;
    return Dos(0x3F00, handle, (unsigned short)capacity, Near(buffer));
}

long FileLengthAtOpen(int) {
    // The open tells none, and asking costs two calls where a read of
    // nothing at the end costs one.
    return -1;
}

// Bytes from a file's start to its end or past it, fewer than a sector,
// go out as a whole sector cut back to their length: DOS writes a whole
// sector straight to the disk, where part of one is read from the disk
// first, a turn of a floppy for nothing. The file's entry holds its old
// length until the close, so a crash leaves no more of it than before.
enum { kSectorSize = 512 };
static char sector[kSectorSize];
static int WriteWholeSector(int handle, const char *data, int length) {
    for (int i = 0; i < kSectorSize; ++i)
        sector[i] = i < length ? data[i] : '\0';
    int wrote = Dos(0x4000, handle, kSectorSize, Near(sector));
    if (wrote < length) return wrote;
    if (FileSeek(handle, length) != 0 || FileTruncate(handle) != 0) return -1;
    return length;
}

// True when a write of length bytes on handle, open to be written over in
// place, covers the file from its start to its end (function 42h tells the
// position and the length; nothing is read from the disk).
static bool CoversWholeFile(int handle, int length) {
    CallRegs at = {0x4201, (unsigned short)handle, 0, 0, 0};
    if (DosInt21(&at) || at.ax != 0 || at.dx != 0) return false;
    CallRegs end = {0x4202, (unsigned short)handle, 0, 0, 0};
    bool failed = DosInt21(&end);
    if (FileSeek(handle, 0) != 0) return false;
    return !failed && end.dx == 0 && end.ax <= (unsigned short)length;
}

int FileWrite(int handle, const char *data, int length) {
    // A write of no bytes would cut the file at the current position.
    if (length <= 0) return 0;
    int use = kOtherUse;
    if (handle >= 0 && handle < kHandles) use = handleUse[handle];
    // A new file's first write needs a cluster. On a disk with none, DOS
    // writes nothing and says so, but DOSBox's image driver gives the file
    // the length and no cluster, puts the data into the root directory and
    // reports them written: there, ask first, and write nothing either way.
    // (Elsewhere the count would cost a read of the whole FAT.)
    if (use == kCreatedUse) {
        handleUse[handle] = kOtherUse;
        if (UnderDosbox() && DiskFull()) return 0;
        if (length < kSectorSize) return WriteWholeSector(handle, data, length);
    }
    if (use == kUpdateUse && length < kSectorSize && CoversWholeFile(handle, length))
        return WriteWholeSector(handle, data, length);
    return Dos(0x4000, handle, (unsigned short)length, Near(data));
}

int FileSeek(int handle, long offset) {
    if (offset < 0) return -1;
    unsigned long position = (unsigned long)offset;
    CallRegs regs = {0x4200, (unsigned short)handle, (unsigned short)(position >> 16),
                     (unsigned short)position, 0};
    return DosInt21(&regs) ? -1 : 0;
}

int FileClose(int handle) {
    return Dos(0x3E00, handle, 0, 0) < 0 ? -1 : 0;
}

bool FileIsDevice(int handle) {
    CallRegs regs = {0x4400, (unsigned short)handle, 0, 0, 0};
    if (DosInt21(&regs)) return false;
    return (regs.dx & 0x80) != 0;
}

// A disk cache that holds writes back (SMARTDRV 4 and later, PC-Cache 8)
// writes out all it holds. Its check comes first, with the word that keeps
// DoubleSpace from ending a program that asks without SMARTDRV there.
static void FlushDiskCache() {
    CallRegs regs = {0x4A10, 0, 0xEBAB, 0, 0};
    DosInt2F(&regs);
    if (regs.ax != 0xBABE) return;
    CallRegs flush = {0x4A10, 0x0001, 0, 0, 0};
    DosInt2F(&flush);
}

int FileCommit(int handle) {
    // Function 68h came with DOS 3.30; before it (it fails there), closing
    // a duplicate of the handle writes the file out and updates its entry.
    int committed = Dos(0x6800, handle, 0, 0) >= 0 ? 0 : -1;
    if (committed != 0) {
        int copy = Dos(0x4500, handle, 0, 0);
        committed = copy < 0 ? -1 : FileClose(copy);
    }
    FlushDiskCache();
    return committed;
}

int FileCommitAndClose(int handle) {
    // The close writes out the file's buffers and updates its entry: all a
    // commit does, and what a commit before DOS 3.30 relies on.
    int closed = FileClose(handle);
    FlushDiskCache();
    return closed;
}

int FileTruncate(int handle) {
    return Dos(0x4000, handle, 0, 0) < 0 ? -1 : 0;
}

int FileTakeAccess(int, int) {
    return 0;
}

// The search state DOS keeps between find first and find next, with the
// size at offset 1Ah and the found name at 1Eh. The program's own: the
// PSP's default one at 80h is where the command tail was.
enum { kDtaSize = 43, kDtaLength = 0x1A, kDtaName = 0x1E };
static char dta[kDtaSize];

// DOS's last answer to a search: 2 (no such file) and 12h (no more files)
// say there is no match; anything else, that the search failed.
static unsigned short searchError;

// Runs find first or next (function in AX) with the program's DTA.
static const char *Find(CallRegs *regs) {
    CallRegs setDta = {0x1A00, 0, 0, Near(dta), 0};
    DosInt21(&setDta);
    searchError = 0;
    if (DosInt21(regs)) {
        searchError = regs->ax;
        return 0;
    }
    return dta + kDtaName;
}

long FileLength(const char *name) {
    // The directory entry's own count, not what a handle believes.
    CallRegs regs = {0x4E00, 0, 0, Near(name), 0};
    if (Find(&regs) == 0) return -1;
    const unsigned short *size = (const unsigned short *)(dta + kDtaLength);
    return (long)((unsigned long)size[0] | (unsigned long)size[1] << 16);
}

SwapResult FileLink(const char *, const char *) {
    // DOS has one name a file.
    return kSwapUnable;
}

SwapResult FileSwapIn(const char *, const char *, const char *) {
    // DOS renames over nothing.
    return kSwapUnable;
}

bool FileCanSwapIn(const char *, const char *) {
    return false;
}

bool FileIsOwn(const char *, const char *) {
    // DOS has no links: every file is of one name.
    return true;
}

bool FileInPlaceKeepsTime() {
    // The time set goes into the entry that the close writes; until then the
    // entry on the disk holds the old one.
    return true;
}

int FileSyncDirectory() {
    // DOS writes a directory change out before the call that makes it
    // returns: MS-DOS flushes the drive's buffers at the end of every
    // create, rename and delete, FreeDOS at every directory write. Only a
    // cache below it may still hold it. (Function 0Dh would write nothing
    // more, and drops every buffer, so that the next step reads again.)
    FlushDiskCache();
    return 0;
}

int FileDelete(const char *name) {
    return Dos(0x4100, 0, 0, Near(name)) < 0 ? -1 : 0;
}

int FileRename(const char *from, const char *to) {
    // The new name is read from ES:DI; ES is the program's segment.
    CallRegs regs = {0x5600, 0, 0, Near(from), Near(to)};
    return DosInt21(&regs) ? -1 : 0;
}

// INT 21h 5700h and 5701h: the date in DX, the time in CX.
int FileGetTime(int handle, FileTime *time) {
    CallRegs regs = {0x5700, (unsigned short)handle, 0, 0, 0};
    if (DosInt21(&regs)) return -1;
    time->words[0] = regs.cx;
    time->words[1] = regs.dx;
    return 0;
}

int FileSetTime(int handle, const FileTime *time) {
    return Dos(0x5701, handle, time->words[0], time->words[1]) < 0 ? -1 : 0;
}

const char *FindFirst(const char *pattern) {
    CallRegs regs = {0x4E00, 0, 0, Near(pattern), 0};
    return Find(&regs);
}

const char *FindNext() {
    CallRegs regs = {0x4F00, 0, 0, 0, 0};
    return Find(&regs);
}

bool FindFailed() {
    return searchError != 0 && searchError != 2 && searchError != 0x12;
}

// ---- One run at a time -----------------------------------------------------

const char *RunLock() {
    return 0;
}

// DOS calls INT 23h on Ctrl-C and Ctrl-Break; a handler that only returns
// lets the run go on. DOS puts the vector back from the PSP at the exit.
static const unsigned char kReturnFromInterrupt[1] = {0xCF};

void HoldBreaks() {
    Dos(0x2523, 0, 0, Near(kReturnFromInterrupt));
}

// ---- Host probes ---------------------------------------------------------

// Hands the registers an interrupt left back to the probe.
static void ProbeOut(Registers *regs, const CallRegs *call) {
    regs->ax = call->ax;
    regs->bx = call->bx;
    regs->cx = call->cx;
    regs->dx = call->dx;
}

void HostInt21(Registers *regs) {
    CallRegs call = {regs->ax, regs->bx, regs->cx, regs->dx, 0};
    DosInt21(&call);
    ProbeOut(regs, &call);
}

void HostInt2F(Registers *regs) {
    CallRegs call = {regs->ax, regs->bx, regs->cx, regs->dx, 0};
    DosInt2F(&call);
    ProbeOut(regs, &call);
}

// ---- Process -------------------------------------------------------------

void OsExit(int status) {
    DosExit(status);
}

void DosStart() {
    CaptureDosVersion();
    RunProgram(DosArgc, DosArgv);
}
