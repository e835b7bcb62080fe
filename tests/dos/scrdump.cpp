// SCRDUMP.COM: writes the text screen to SCREEN.BIN in the current directory
// for the DOSBox tests: rows, columns, cursor row and column (one byte each,
// page 0), then every cell as character and attribute, row by row.
#include "platform/dos/machine.h"

// Writes length bytes of data to handle; false unless all were written.
static bool WriteAll(unsigned short handle, const unsigned char *data, int length) {
    CallRegs regs = {0x4000, handle, (unsigned short)length, Near(data), 0};
    return !DosInt21(&regs) && regs.ax == length;
}

enum { kChunk = 1024 };
static unsigned char chunk[kChunk];

void DosStart() {
    TextGeometry screen = QueryGeometry();
    CallRegs cursor = {0x0300, 0, 0, 0, 0};
    DosInt10(&cursor);

    static const char kName[] = "SCREEN.BIN";
    CallRegs create = {0x3C00, 0, 0, Near(kName), 0};
    if (DosInt21(&create)) DosExit(2);
    unsigned short handle = create.ax;

    chunk[0] = (unsigned char)screen.rows;
    chunk[1] = (unsigned char)screen.cols;
    chunk[2] = (unsigned char)(cursor.dx >> 8);
    chunk[3] = (unsigned char)cursor.dx;
    int fill = 4;
    bool ok = true;
    int bytes = screen.rows * screen.cols * 2;
    for (int at = 0; at < bytes && ok; ++at) {
        chunk[fill++] = DosPeekByte(screen.segment, (unsigned short)at);
        if (fill == kChunk) {
            ok = WriteAll(handle, chunk, fill);
            fill = 0;
        }
    }
    if (ok && fill > 0) ok = WriteAll(handle, chunk, fill);
    CallRegs close = {0x3E00, handle, 0, 0, 0};
    if (DosInt21(&close)) ok = false;
    DosExit(ok ? 0 : 2);
}
