// /I and /IO: lower ANSI/AVATAR to ANSI and AVATAR to ASCII/TTY on line 10,
// keeping the drop file as it was in the save file for a later /O.
#include "dropfile/access.h"
#include "dropfile/operations.h"
#include "frame/options.h"
#include "frame/report.h"
#include "platform/os.h"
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

// A drop file that may not be written is looked at without a word first:
// where it needs a change it is refused as a rewrite is, before anything
// is said of it.
static bool codeLowers;
static void NoteWhetherCodeLowers() {
    codeLowers = LineBuffer[0] == '3' || LineBuffer[0] == '2';
}

// The new code stands for the whole of line 10: the rest of it goes. The
// line keeps its end.
static bool WriteLoweredCode(Stream *output) {
    if (AvatarSeen == 'y')
        StreamWrite(output, "0", 1);
    else if (AnsiAvatarSeen == 'y')
        StreamWrite(output, "1", 1);
    else
        return false;
    WriteLineEnd(DropStream, output);
    return false;
}

// The save file's line 10 lowered, as a downgrade of it writes it; a code
// that does not lower gives a byte no text holds, so nothing agrees with it.
static bool savedCodeLowers;
static bool WriteSavedCodeLowered(Stream *output) {
    savedCodeLowers = LineBuffer[0] == '3' || LineBuffer[0] == '2';
    char code = LineBuffer[0] == '3' ? '1' : LineBuffer[0] == '2' ? '0' : '\x1A';
    StreamWrite(output, &code, 1);
    WriteLineEnd(SaveStream, output);
    return false;
}

// With nothing to lower, a save file that holds this drop file's original
// (a downgrade of it gives this very drop file) stays for /O; any other one
// is of an earlier caller and goes, and so does a link under its name,
// which is never read.
static void KeepOrDropSaveFile() {
    bool original = false, there = FileIsThere(SaveFileName);
    if (there && FileIsOwn(SaveFileName, DropFileName)) {
        // The drop file's bytes as they are: one /I wrote holds nothing a
        // copy would change.
        CloseOrFail(DropStream, DropFileName);
        DropStream = OpenOrFail(DropFileName, "rb", kOpenFailed);
        SaveStream = OpenOrFail(SaveFileName, "rk", kOpenFailed);
        Stream *same = StreamCompareTo(DropStream);
        CopyWithLineReplaced(SaveStream, same, 10, WriteSavedCodeLowered);
        original = StreamClose(same) == 0 && savedCodeLowers;
        CheckRead(DropStream);
        CloseOrFail(SaveStream, SaveFileName);
    }
    CloseOrFail(DropStream, DropFileName);
    if (there && !original) DeleteOrFail(SaveFileName);
}

void DowngradeEmulation() {

    // Only this file's line 10 counts, not what a restore before saw.
    AvatarSeen = AnsiAvatarSeen = 'n';
    FindDropFile(kNoDropFile);
    MakeSaveFileName();
    if (!OpenDropFileToLook()) {
        codeLowers = false;
        InspectLines(DropStream, 10, NoteWhetherCodeLowers);
        CheckRead(DropStream);
        if (codeLowers) ReportError(kOpenFailed, DropFileName, kStatusFileFailure);
        StreamRewind(DropStream);
    }
    InspectLines(DropStream, 10, InspectEmulation);
    CheckRead(DropStream);

    if (AvatarSeen != 'y' && AnsiAvatarSeen != 'y') {
        KeepOrDropSaveFile();
        ExitStatus = 3;
        return;
    }
    // The save file is whole and durable before the drop file changes.
    Stream *bytes = OptionFlags.discardSaveFile != 'y' ? KeepDropFileAsSaveFile() : 0;
    StreamRewind(DropStream);
    CheckRead(DropStream);
    // A copy of the old text, kept apart, lets a new code of the same length
    // go straight over the old one.
    if (bytes == 0 || !PatchedDropFile(bytes, 10, WriteLoweredCode)) {
        WriteWorkFile(DropStream, 10, WriteLoweredCode, true);
        CloseOrFail(DropStream, DropFileName);
        PutWorkFileInPlace();
    }
    // An earlier caller's save file is of no use to this one's /O.
    if (OptionFlags.discardSaveFile == 'y' && FileIsThere(SaveFileName)) DeleteOrFail(SaveFileName);
    ExitStatus = 0;
}
