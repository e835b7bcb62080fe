// The machine level of the DOS builds: software interrupts, far reads and
// stores, the process exit and the start-up. Written in assembly once per
// compiler (gcc.S for g++ -m16, watcom.asm for Open Watcom), each in that
// compiler's calling convention; everything above it is shared.
#ifndef EMUSHIFT_PLATFORM_DOS_MACHINE_H
#define EMUSHIFT_PLATFORM_DOS_MACHINE_H

#include "emuport.h"

// The general registers of one software interrupt, in and out.
struct CallRegs {
    unsigned short ax, bx, cx, dx, di;
};

// One scroll of a text screen up by one line: count words move from
// offset from to offset 0, then blanks words of blank fill the line opened.
struct CellScroll {
    unsigned short segment;
    unsigned short from;
    unsigned short count;
    unsigned short blanks;
    unsigned short blank;
};

extern "C" {

// Raises INT 21h with regs; returns true when DOS reports failure (carry).
bool DosInt21(CallRegs *regs);

// Raises INT 10h with regs (BP is kept: some BIOSes lose it while scrolling).
void DosInt10(CallRegs *regs);

// Raises INT 2Fh, the multiplex interrupt, with regs.
void DosInt2F(CallRegs *regs);

// Reads the byte at segment:offset outside the program's segment.
unsigned char DosPeekByte(unsigned short segment, unsigned short offset);

// Stores the word value at segment:offset outside the program's segment.
void DosPokeWord(unsigned short segment, unsigned short offset, unsigned short value);

// Moves and blanks the cells of one scroll in video memory.
void DosScrollCells(const CellScroll *scroll);

// Ends the process with the low eight bits of status as the errorlevel.
EMU_NORETURN void DosExit(int status);

// The program's side of the start-up, which calls it once the data are
// cleared and the command tail is split into DosArgc words at DosArgv
// (DosArgv[0] the program's name, DosArgv[DosArgc] 0). Never returns.
EMU_NORETURN void DosStart();
extern int DosArgc;
extern char *DosArgv[];
}

// The offset of data in the program's segment, which DS and ES hold.
inline unsigned short Near(const void *data) {
    return (unsigned short)(unsigned long)data;
}

// The current video mode as the BIOS reports it.
struct TextGeometry {
    int mode;               // the BIOS mode number
    int rows, cols;         // the screen's size in cells
    unsigned short segment; // where page 0 of a text mode's cells is
};

// Asks the BIOS (INT 10h 0Fh and its data area) for the mode and its size.
inline TextGeometry QueryGeometry() {
    CallRegs regs = {0x0F00, 0, 0, 0, 0};
    DosInt10(&regs);
    // Only EGA and later keep the row count, less one; the older adapters
    // have 25 rows.
    int rowsLess1 = DosPeekByte(0x40, 0x84);
    TextGeometry geometry;
    geometry.mode = regs.ax & 0xFF;
    geometry.rows = rowsLess1 != 0 ? rowsLess1 + 1 : 25;
    geometry.cols = regs.ax >> 8;
    geometry.segment = (unsigned short)(geometry.mode == 7 ? 0xB000 : 0xB800);
    return geometry;
}

#endif
