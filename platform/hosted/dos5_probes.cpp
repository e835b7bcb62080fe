// The host probes of the targets that show themselves as a plain DOS 5.00
// (Linux) or as Windows NT's DOS box (Windows), which answers the same: DOS
// 5.00, no DESQview, and neither Windows call answered.
#include "platform/os.h"

void HostInt21(Registers *regs) {
    if ((regs->ax >> 8) == 0x30)
        regs->ax = 0x0005;
    else if (regs->ax == 0x2B01)
        regs->ax = 0x2BFF;
}

void HostInt2F(Registers *regs) {
    // Both calls come back unchanged: 4680h is not 0 (no real or standard
    // mode Windows) and 1600h leaves AL 00h (no enhanced mode Windows).
    (void)regs;
}
