// ARITH.COM, a test program of the 8086 build: for each pair of 32-bit
// numbers in ARITH.IN it writes to ARITH.OUT what the compiler's 32-bit
// helpers make of them (see arith_test.cpp for the layout). Status 0 when
// all was written, 2 when a file step failed.
#include "platform/dos/machine.h"

enum { kPairs = 64, kResults = 6 };
static unsigned long in[kPairs * 2];
static unsigned long out[kPairs * kResults];

void DosStart() {
    static const char kIn[] = "ARITH.IN", kOut[] = "ARITH.OUT";
    CallRegs open = {0x3D00, 0, 0, Near(kIn), 0};
    if (DosInt21(&open)) DosExit(2);
    CallRegs read = {0x3F00, open.ax, (unsigned short)sizeof in, Near(in), 0};
    if (DosInt21(&read)) DosExit(2);
    int pairs = read.ax / 8;
    for (int i = 0; i < pairs; ++i) {
        unsigned long a = in[2 * i], b = in[2 * i + 1];
        long sa = (long)a, sb = (long)b;
        unsigned long *r = out + kResults * i;
        if (b != 0) {
            r[0] = a / b;
            r[1] = a % b;
        }
        // The one signed quotient that does not fit is left out, as is 0.
        if (sb != 0 && !(sa == (long)0x80000000UL && sb == -1)) {
            r[2] = (unsigned long)(sa / sb);
            r[3] = (unsigned long)(sa % sb);
        }
        r[4] = a * b;
        r[5] = (unsigned long)(sa * sb);
    }
    CallRegs create = {0x3C00, 0, 0, Near(kOut), 0};
    if (DosInt21(&create)) DosExit(2);
    CallRegs write = {0x4000, create.ax, (unsigned short)(pairs * kResults * 4), Near(out), 0};
    if (DosInt21(&write)) DosExit(2);
    CallRegs close = {0x3E00, create.ax, 0, 0, 0};
    DosExit(DosInt21(&close) ? 2 : 0);
}
