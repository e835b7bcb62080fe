// The MS-DOS target: os.h over INT 21h, INT 10h, INT 2Fh and video memory,
// and the C++ side of the start-up that crt0.S hands over to.
#include "frame/host.h"
#include "frame/run.h"
#include "platform/os.h"

// The general registers of one software interrupt, in and out.
struct CallRegs {
    unsigned short ax, bx, cx, dx, di;
};

// Raises INT 21h with regs; returns true when DOS reports failure (carry).
static inline __attribute__((always_inline)) bool Int21(CallRegs *regs) {
    bool carry;
    asm volatile("int $0x21"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx), "+D"(regs->di),
                   "=@ccc"(carry)
                 :
                 : "memory");
    return carry;
}

// Raises INT 10h with regs. Some BIOSes lose BP while scrolling, and the
// compiler may keep a value there.
static inline __attribute__((always_inline)) void Int10(CallRegs *regs) {
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx)
                 :
                 : "memory");
}

// The offset of data in the program's segment, which DS and ES hold.
static unsigned short Near(const void *data) {
    return (unsigned short)(unsigned long)data;
}

// Reads the byte at segment:offset outside the program's segment.
static unsigned char PeekByte(unsigned short segment, unsigned short offset) {
    unsigned char value;
    asm volatile("pushw %%es\n\t"
                 "movw %w1, %%es\n\t"
                 "movb %%es:(%k2), %0\n\t"
                 "popw %%es"
                 : "=q"(value)
                 : "r"(segment), "r"((unsigned long)offset));
    return value;
}

// ---- Screen --------------------------------------------------------------
// Everything goes to display page 0, the page DOS and the BIOS start on.

enum { kBiosData = 0x40, kBiosRowsLess1 = 0x84 };

// The screen as last queried; the direct path and the scroll need its size.
static struct {
    bool known;
    int rows, cols;
    unsigned short segment; // video memory of the text mode
} screen;

void VideoQueryMode(VideoMode *mode) {
    CallRegs regs = {0x0F00, 0, 0, 0, 0};
    Int10(&regs);
    int number = regs.ax & 0xFF;
    // Only EGA and later keep the row count; the older adapters have 25.
    int rowsLess1 = PeekByte(kBiosData, kBiosRowsLess1);
    screen.known = true;
    screen.rows = rowsLess1 != 0 ? rowsLess1 + 1 : 25;
    screen.cols = regs.ax >> 8;
    screen.segment = number == 7 ? 0xB000 : 0xB800;
    mode->rows = screen.rows;
    mode->cols = screen.cols;
    mode->text = number <= 3 || number == 7;
}

static void KnowScreen() {
    if (screen.known) return;
    VideoMode mode;
    VideoQueryMode(&mode);
}

void VideoGetCursor(int *row, int *col) {
    CallRegs regs = {0x0300, 0, 0, 0, 0};
    Int10(&regs);
    *row = regs.dx >> 8;
    *col = regs.dx & 0xFF;
}

void VideoSetCursor(int row, int col) {
    CallRegs regs = {0x0200, 0, 0, (unsigned short)((row << 8) | (col & 0xFF)), 0};
    Int10(&regs);
}

unsigned char VideoAttrAtCursor() {
    CallRegs regs = {0x0800, 0, 0, 0, 0};
    Int10(&regs);
    return (unsigned char)(regs.ax >> 8);
}

void VideoPokeCell(int row, int col, unsigned char ch, unsigned char attr) {
    KnowScreen();
    unsigned long offset = (unsigned long)(row * screen.cols + col) * 2;
    unsigned short cell = (unsigned short)((attr << 8) | ch);
    asm volatile("pushw %%es\n\t"
                 "movw %w0, %%es\n\t"
                 "movw %w1, %%es:(%k2)\n\t"
                 "popw %%es"
                 :
                 : "r"(screen.segment), "r"(cell), "r"(offset)
                 : "memory");
}

void VideoPokeScrollUp(unsigned char attr) {
    KnowScreen();
    unsigned short from = (unsigned short)(screen.cols * 2);
    unsigned short to = 0;
    unsigned short moved = (unsigned short)((screen.rows - 1) * screen.cols);
    unsigned short blanks = (unsigned short)screen.cols;
    unsigned short blank = (unsigned short)((attr << 8) | ' ');
    // Both segment registers point at video memory for the string moves;
    // nothing of the program's own data is touched until they are back.
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %w[segment], %%ds\n\t"
                 "movw %w[segment], %%es\n\t"
                 "rep movsw\n\t"
                 "movw %w[blanks], %%cx\n\t"
                 "rep stosw\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+S"(from), "+D"(to), "+c"(moved)
                 : [segment] "d"(screen.segment), [blanks] "b"(blanks), "a"(blank)
                 : "memory");
}

void VideoBiosWriteCell(unsigned char ch, unsigned char attr) {
    CallRegs regs = {(unsigned short)(0x0900 | ch), attr, 1, 0, 0};
    Int10(&regs);
}

void VideoBiosScrollUp(int lines, unsigned char attr) {
    KnowScreen();
    CallRegs regs = {(unsigned short)(0x0600 | (lines & 0xFF)), (unsigned short)(attr << 8), 0,
                     (unsigned short)(((screen.rows - 1) << 8) | ((screen.cols - 1) & 0xFF)), 0};
    Int10(&regs);
}

void VideoBell() {
    CallRegs regs = {0x0E07, 0, 0, 0, 0};
    Int10(&regs);
}

void VideoSync() {
    // Video memory and the BIOS show every cell as soon as it is stored.
}

// ---- Files ---------------------------------------------------------------

// Runs a DOS call that answers with AX; returns AX, or -1 on failure.
static inline __attribute__((always_inline)) int DosCall(CallRegs *regs) {
    if (Int21(regs)) return -1;
    return regs->ax;
}

int FileOpen(const char *name, FileMode mode) {
    CallRegs regs = {(unsigned short)(mode == kFileRead ? 0x3D00 : 0x3C00), 0, 0, Near(name), 0};
    return DosCall(&regs);
}

int FileRead(int handle, char *buffer, int capacity) {
    if (capacity <= 0) return 0;
    CallRegs regs = {0x3F00, (unsigned short)handle, (unsigned short)capacity, Near(buffer), 0};
    return DosCall(&regs);
}

int FileWrite(int handle, const char *data, int length) {
    // A write of no bytes would cut the file at the current position.
    if (length <= 0) return 0;
    CallRegs regs = {0x4000, (unsigned short)handle, (unsigned short)length, Near(data), 0};
    return DosCall(&regs);
}

int FileSeek(int handle, long offset) {
    if (offset < 0) return -1;
    unsigned long position = (unsigned long)offset;
    CallRegs regs = {0x4200, (unsigned short)handle, (unsigned short)(position >> 16),
                     (unsigned short)position, 0};
    return Int21(&regs) ? -1 : 0;
}

int FileClose(int handle) {
    CallRegs regs = {0x3E00, (unsigned short)handle, 0, 0, 0};
    return Int21(&regs) ? -1 : 0;
}

bool FileIsDevice(int handle) {
    CallRegs regs = {0x4400, (unsigned short)handle, 0, 0, 0};
    if (Int21(&regs)) return false;
    return (regs.dx & 0x80) != 0;
}

int FileDelete(const char *name) {
    CallRegs regs = {0x4100, 0, 0, Near(name), 0};
    return Int21(&regs) ? -1 : 0;
}

int FileRename(const char *from, const char *to) {
    // The new name is read from ES:DI; ES is the program's segment.
    CallRegs regs = {0x5600, 0, 0, Near(from), Near(to)};
    return Int21(&regs) ? -1 : 0;
}

// The search state DOS keeps between find first and find next, with the
// found name at offset 1Eh. The program's own: the PSP's default one at 80h
// is where the command tail was.
enum { kDtaSize = 43, kDtaName = 0x1E };
static char dta[kDtaSize];

// Runs find first or next (function in AX) with the program's DTA.
static const char *Find(CallRegs *regs) {
    CallRegs setDta = {0x1A00, 0, 0, Near(dta), 0};
    Int21(&setDta);
    if (Int21(regs)) return 0;
    return dta + kDtaName;
}

const char *FindFirst(const char *pattern) {
    CallRegs regs = {0x4E00, 0, 0, Near(pattern), 0};
    return Find(&regs);
}

const char *FindNext() {
    CallRegs regs = {0x4F00, 0, 0, 0, 0};
    return Find(&regs);
}

// ---- Host probes ---------------------------------------------------------

void HostInt21(Registers *regs) {
    CallRegs call = {regs->ax, regs->bx, regs->cx, regs->dx, 0};
    Int21(&call);
    *regs = {call.ax, call.bx, call.cx, call.dx};
}

void HostInt2F(Registers *regs) {
    CallRegs call = {regs->ax, regs->bx, regs->cx, regs->dx, 0};
    asm volatile("int $0x2F"
                 : "+a"(call.ax), "+b"(call.bx), "+c"(call.cx), "+d"(call.dx)
                 :
                 : "memory");
    *regs = {call.ax, call.bx, call.cx, call.dx};
}

// ---- Process -------------------------------------------------------------

void OsExit(int status) {
    unsigned short ax = (unsigned short)(0x4C00 | (status & 0xFF));
    asm volatile("int $0x21" : : "a"(ax));
    __builtin_unreachable();
}

// The arguments crt0.S split from the command tail.
extern "C" int DosArgc;
extern "C" char *DosArgv[];

// Called by crt0.S once .bss is clear and argv is built.
extern "C" [[noreturn]] void DosStart() {
    CaptureDosVersion();
    RunProgram(DosArgc, DosArgv);
}
