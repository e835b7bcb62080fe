// /I and /IO: lower ANSI/AVATAR to ANSI and AVATAR to ASCII/TTY on line 10,
// keeping the drop file as it was in the save file for a later /O.
#include "dropfile/access.h"
#include "dropfile/operations.h"
#include "frame/options.h"
#include "frame/report.h"
#include "platform/textio.h"

static void ReportChange(const char *from, const char *to) {
    const Segment line[] = {{kLightGrey, " changing "}, {kLightGreen, "%s", DropFileName},
                            {kLightGrey, " from "},     {kYellow, from},
                            {kLightGrey, "-\x10 "},     {kYellow, to},
                            {kLightGrey, " "}};
    ReportLine(line, EMU_COUNT(line), "\n\n");
}

static void ReportNoChange(const char *name) {
    const Segment line[] = {{kLightGrey, " current emulation is "},
                            {kYellow, name},
                            {kLightGrey, " - no change needed\r\n\n"}};
    ReportLine(line, EMU_COUNT(line));
}

// Line 10 of the copy decides; the report is written as soon as it is read.
static void InspectEmulation() {
    switch (LineBuffer[0]) {
    case '3':
        ReportChange("ANSI/AVATAR ", "ANSI");
        AnsiAvatarSeen = 'y';
        break;
    case '2':
        ReportChange("AVATAR ", "ASCII/TTY");
        AvatarSeen = 'y';
        break;
    case '0': ReportNoChange("ASCII/TTY"); break;
    case '1': ReportNoChange("ANSI"); break;
    default: {
        const Segment line[] = {{kLightGrey, " current emulation is "},
                                {kLightRed, "UNKNOWN"},
                                {kLightGrey, " - not changing anything!\r\n\a\n"}};
        ReportLine(line, EMU_COUNT(line));
    }
    }
}

// The new code stands for the whole of line 10: the rest of it goes.
static bool WriteLoweredCode(Stream *output) {
    if (AvatarSeen == 'y')
        StreamWrite(output, "0\n", 2);
    else if (AnsiAvatarSeen == 'y')
        StreamWrite(output, "1\n", 2);
    return false;
}

void DowngradeEmulation() {

    // Only this file's line 10 counts, not what a restore before saw.
    AvatarSeen = AnsiAvatarSeen = 'n';
    FindDropFile(kNoDropFile);
    // The name is only derived here; no file is touched before the copy.
    MakeSaveFileName();
    CopyDropFileToSaveFile();

    SaveStream = StreamOpen(SaveFileName, "r");
    if (SaveStream == 0) {
        const Segment line[] = {{kLightRed, kOpenFailed, SaveFileName}};
        ReportAndExit(line, EMU_COUNT(line), "\n\a\n", kStatusFileFailure);
    }
    InspectLines(SaveStream, 10, InspectEmulation);
    CloseOrFail(SaveStream, SaveFileName);

    if (AvatarSeen != 'y' && AnsiAvatarSeen != 'y') {
        DeleteOrFail(SaveFileName);
        ExitStatus = 3;
        return;
    }
    RewriteDropFile(10, WriteLoweredCode);
    if (OptionFlags.discardSaveFile == 'y') DeleteOrFail(SaveFileName);
    ExitStatus = 0;
}
