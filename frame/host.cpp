// Host detection through the DOS version, DESQview and multiplex interrupts.
#include "frame/host.h"

#include "frame/console.h"
#include "frame/options.h"
#include "frame/report.h"
#include "platform/os.h"

// Fills HostInfo during start-up and later turns it into report lines. CaptureDosVersion has to
// run first, because the DESQview probe, the version gate and the report all branch on dosMajor.
// ProbeDesqview also settles DirectVideo, which decides how the console writer puts out the text
// that follows. The interrupt calls share one register record, so a register that a probe does not
// set still holds what an earlier call left in it.
HostInfoRecord HostInfo = {0, 0, 'n', 0, 0};

// The probes hand each other their registers, as consecutive interrupt calls do.
static Registers regs;

void CaptureDosVersion() {
    regs.ax = 0x3000;
    HostInt21(&regs);
    // DOS returns the major version in AL and the minor in AH: AX = 0A03h is split into 3 and 10,
    // that is DOS 3.10.
    HostInfo.dosMajor = (short)(regs.ax & 0xFF);
    HostInfo.dosMinor = (short)(regs.ax >> 8);
}

void ProbeDesqview() {
    if (HostInfo.dosMajor <= 2) return;
    if (HostInfo.dosMajor >= 10) {
        DirectVideo = true;
        return;
    }
    // Set date with the impossible date "DESQ": plain DOS refuses with AL = FFh.
    regs.ax = 0x2B01;
    regs.cx = 0x4445;
    // CX and DX spell "DE" and "SQ". Read as a date, DH = 53h would be month 83, so plain DOS
    // refuses the call and the clock stays as it was.
    regs.dx = 0x5351;
    HostInt21(&regs);
    bool present = (regs.ax & 0xFF) != 0xFF;
    HostInfo.desqviewPresent = present ? 'y' : 'n';
    // BX is stored even when the probe failed, so both version bytes mean something only while
    // desqviewPresent is 'y'.
    HostInfo.desqviewMajor = (unsigned char)(regs.bx >> 8);
    HostInfo.desqviewMinor = (unsigned char)(regs.bx & 0xFF);
    DirectVideo = !present;
}

void CheckDosVersion() {
    // The minor version counts in hundredths: DOS 3.10 arrives as 3 and 10 and passes, while 3.0
    // arrives as 3 and 0 and is refused.
    bool tooOld = HostInfo.dosMajor <= 2 || (HostInfo.dosMajor == 3 && HostInfo.dosMinor < 10);
    if (!tooOld) return;
    const Segment line[] = {{kLightRed, " DOS version 3.10 or higher is required.\r\n\a"},
                            {kLightGrey, " "}};
    ReportAndExit(line, EMU_COUNT(line), "\n", kStatusDosTooOld);
}

static void ReportWindows() {
    regs.ax = 0x4680;
    HostInt2F(&regs);
    if (regs.ax == 0) {
        const Segment line[] = {{kLightGreen, " Windows "},
                                {kWhite, "3.0"},
                                {kLightGreen, " real/standard mode detected\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
        return;
    }
    regs.ax = 0x1600;
    HostInt2F(&regs);
    int al = regs.ax & 0xFF;
    int ah = regs.ax >> 8;
    // AL = 00h or 80h means that no enhanced-mode Windows answered, so nothing is written. These
    // values must be sorted out before AL is taken for a major version below.
    if (al == 0x00 || al == 0x80) return;
    if (al == 0x01 || al == 0xFF) {
        const Segment line[] = {
            {kLightGreen, " Windows "}, {kWhite, "2.1"}, {kLightGreen, " detected\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
        return;
    }
    // Here AL is the major and AH the minor version: AX = 0A03h shows as 3.10.
    const Segment line[] = {{kLightGreen, " Windows "},
                            {kWhite, "%d.%d", 0, al, ah},
                            {kLightGreen, " enhanced mode detected\r\n\n"}};
    ReportLine(line, EMU_COUNT(line));
}

void ReportHost() {
    if (HostInfo.dosMajor >= 10) {
        // A minor version of 0 shows as two zeros: OS/2 2.00, not 2.0.
        const char *minorFormat = HostInfo.dosMinor == 0 ? "%d.%d0" : "%d.%d";
        // OS/2 reports ten times its major version to DOS programs: 20 and 30 show as 2.30.
        const Segment line[] = {{kLightBlue, " OS/2 "},
                                {kWhite, minorFormat, 0, HostInfo.dosMajor / 10, HostInfo.dosMinor},
                                {kLightBlue, " DOS mode detected\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
    } else if (HostInfo.desqviewPresent == 'y') {
        const Segment line[] = {
            {kLightMagenta, " DESQview "},
            {kWhite, "%d.%d", 0, HostInfo.desqviewMajor, HostInfo.desqviewMinor},
            {kLightMagenta, " detected\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
    }
    ReportWindows();
}
