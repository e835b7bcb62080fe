// /O: take the emulation code kept on line 10 of the save file, write the
// current drop file into the save file with that code, and rename it back.
#include "dropfile/access.h"
#include "dropfile/operations.h"
#include "frame/options.h"
#include "frame/report.h"
#include "platform/os.h"
#include "platform/textio.h"

static void InspectSavedCode() {
    if (LineBuffer[0] == '3')
        AnsiAvatarSeen = 'y';
    else if (LineBuffer[0] == '2')
        AvatarSeen = 'y';
}

// The saved code stands for the whole of line 10: the rest of it goes.
static bool WriteSavedCode(Stream *output) {
    if (AnsiAvatarSeen == 'y')
        StreamWrite(output, "3\n", 2);
    else if (AvatarSeen == 'y')
        StreamWrite(output, "2\n", 2);
    return false;
}

void RestoreEmulation() {

    FindLastMatch("DORINFO?.$$$", SaveFileName);
    if (SaveFileName[0] == 0) {
        const Segment line[] = {{kLightGrey, " initial emulation not "},
                                {kYellow, "AVATAR"},
                                {kLightGrey, " or "},
                                {kYellow, "ANSI/AVATAR"},
                                {kLightGrey, " - no change back needed\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
        ExitStatus = 0;
        return;
    }
    FindDropFile(" darn, couldn't find the DORINFO1.DEF file!\r\n\a\n");
    DropStream = OpenOrFail(DropFileName, "r", kOpenFailed);
    NoteDropFileTime();
    SaveStream = OpenOrFail(SaveFileName, "r", kOpenFailed);
    InspectLines(SaveStream, 10, InspectSavedCode);
    CloseOrFail(SaveStream, SaveFileName);

    // A save file the downgrade made always holds 3 or 2 here; any other one
    // would cost the drop file its line 10, so both files are left alone.
    if (AnsiAvatarSeen != 'y' && AvatarSeen != 'y')
        ReportError(" ooops, the %s file holds no AVATAR code - nothing restored!\r\n\a\n",
                    SaveFileName, kStatusFileFailure);

    SaveStream = OpenOrFail(SaveFileName, "w", kOpenFailed);
    // The save file becomes the drop file: it takes the drop file's age.
    KeepDropFileTime(SaveStream);
    CopyWithLineReplaced(DropStream, SaveStream, 10, WriteSavedCode);
    CloseOrFail(DropStream, DropFileName);
    CloseOrFail(SaveStream, SaveFileName);
    DeleteOrFail(DropFileName);
    if (FileRename(SaveFileName, DropFileName) != 0)
        ReportError(" ooops, could not update the %s file!\r\n\a\n", DropFileName,
                    kStatusFileFailure);

    bool ansi = AnsiAvatarSeen == 'y';
    const Segment line[] = {{kLightGrey, " changing "}, {kLightGreen, "%s", DropFileName},
                            {kLightGrey, " from "},     {kYellow, ansi ? "ANSI" : "ASCII/TTY"},
                            {kLightGrey, " -\x10 "},    {kYellow, ansi ? "ANSI/AVATAR" : "AVATAR"},
                            {kLightGrey, " "}};
    ReportLine(line, EMU_COUNT(line), "\n\n");
    ExitStatus = 3;
}
