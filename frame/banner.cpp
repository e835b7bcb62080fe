// The start-up banner; its version text is the one difference between the
// 80386 and the 8086 variant, chosen in emuconf.h.
#include "emuconf.h"
#include "frame/host.h"
#include "frame/report.h"

void ShowBanner() {
    ConsoleText(kLightCyan, EMU_BANNER_TITLE "\r\n");
    ConsoleText(kCyan, "written by the EMUSHIFT developers\r\n");
    ConsoleText(kCyan, "Copyright (c) 2026 the EMUSHIFT developers, MIT licence\r\n\n");
}
