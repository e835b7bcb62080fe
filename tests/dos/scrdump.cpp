// SCRDUMP.COM: writes the text screen to SCREEN.BIN in the current directory
// for the DOSBox tests: rows, columns, cursor row and column (one byte each,
// page 0), then every cell as character and attribute, row by row.

// The general registers of one software interrupt, in and out.
struct CallRegs {
    unsigned short ax, bx, cx, dx;
};

static bool Int21(CallRegs *regs) {
    bool carry;
    asm volatile("int $0x21"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx), "=@ccc"(carry)
                 :
                 : "memory");
    return carry;
}

static void Int10(CallRegs *regs) {
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx)
                 :
                 : "memory");
}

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

[[noreturn]] static void Exit(unsigned char status) {
    asm volatile("int $0x21" : : "a"((unsigned short)(0x4C00 | status)));
    __builtin_unreachable();
}

// Writes length bytes of data to handle; false unless all were written.
static bool WriteAll(unsigned short handle, const unsigned char *data, int length) {
    CallRegs regs = {0x4000, handle, (unsigned short)length, (unsigned short)(unsigned long)data};
    return !Int21(&regs) && regs.ax == length;
}

enum { kChunk = 1024 };
static unsigned char chunk[kChunk];

extern "C" [[noreturn]] void DosStart() {
    CallRegs mode = {0x0F00, 0, 0, 0};
    Int10(&mode);
    int cols = mode.ax >> 8;
    int rowsLess1 = PeekByte(0x40, 0x84);
    int rows = rowsLess1 != 0 ? rowsLess1 + 1 : 25;
    unsigned short segment = (mode.ax & 0xFF) == 7 ? 0xB000 : 0xB800;
    CallRegs cursor = {0x0300, 0, 0, 0};
    Int10(&cursor);

    static const char kName[] = "SCREEN.BIN";
    CallRegs create = {0x3C00, 0, 0, (unsigned short)(unsigned long)kName};
    if (Int21(&create)) Exit(2);
    unsigned short handle = create.ax;

    chunk[0] = (unsigned char)rows;
    chunk[1] = (unsigned char)cols;
    chunk[2] = (unsigned char)(cursor.dx >> 8);
    chunk[3] = (unsigned char)cursor.dx;
    int fill = 4;
    bool ok = true;
    int bytes = rows * cols * 2;
    for (int at = 0; at < bytes && ok; ++at) {
        chunk[fill++] = PeekByte(segment, (unsigned short)at);
        if (fill == kChunk) {
            ok = WriteAll(handle, chunk, fill);
            fill = 0;
        }
    }
    if (ok && fill > 0) ok = WriteAll(handle, chunk, fill);
    CallRegs close = {0x3E00, handle, 0, 0};
    if (Int21(&close)) ok = false;
    Exit(ok ? 0 : 2);
}
