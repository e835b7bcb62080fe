// Software interrupts, far reads and the text screen's geometry for real-mode
// code built with g++ -m16; shared by EMUSHIFT.COM and SCRDUMP.COM. All of it
// is inline: each .COM keeps only what it calls.
#ifndef EMUSHIFT_PLATFORM_DOS_REALMODE_H
#define EMUSHIFT_PLATFORM_DOS_REALMODE_H

#define EMU_REALMODE_INLINE static inline __attribute__((always_inline))

// The general registers of one software interrupt, in and out.
struct CallRegs {
    unsigned short ax, bx, cx, dx, di;
};

// Raises INT 21h with regs; returns true when DOS reports failure (carry).
EMU_REALMODE_INLINE bool Int21(CallRegs *regs) {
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
EMU_REALMODE_INLINE void Int10(CallRegs *regs) {
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx)
                 :
                 : "memory");
}

// Ends the process with status as the errorlevel (INT 21h 4Ch).
[[noreturn]] EMU_REALMODE_INLINE void DosExit(int status) {
    asm volatile("int $0x21" : : "a"((unsigned short)(0x4C00 | (status & 0xFF))));
    __builtin_unreachable();
}

// The offset of data in the program's segment, which DS and ES hold.
EMU_REALMODE_INLINE unsigned short Near(const void *data) {
    return (unsigned short)(unsigned long)data;
}

// Reads the byte at segment:offset outside the program's segment.
EMU_REALMODE_INLINE unsigned char PeekByte(unsigned short segment, unsigned short offset) {
    unsigned char value;
    asm volatile("pushw %%es\n\t"
                 "movw %w1, %%es\n\t"
                 "movb %%es:(%k2), %0\n\t"
                 "popw %%es"
                 : "=q"(value)
                 : "r"(segment), "r"((unsigned long)offset));
    return value;
}

// The current video mode as the BIOS reports it.
struct TextGeometry {
    int mode;               // the BIOS mode number
    int rows, cols;         // the screen's size in cells
    unsigned short segment; // where page 0 of a text mode's cells is
};

// Asks the BIOS (INT 10h 0Fh and its data area) for the mode and its size.
EMU_REALMODE_INLINE TextGeometry QueryGeometry() {
    CallRegs regs = {0x0F00, 0, 0, 0, 0};
    Int10(&regs);
    // Only EGA and later keep the row count, less one; the older adapters
    // have 25 rows.
    int rowsLess1 = PeekByte(0x40, 0x84);
    TextGeometry geometry;
    geometry.mode = regs.ax & 0xFF;
    geometry.rows = rowsLess1 != 0 ? rowsLess1 + 1 : 25;
    geometry.cols = regs.ax >> 8;
    geometry.segment = geometry.mode == 7 ? 0xB000 : 0xB800;
    return geometry;
}

#endif
