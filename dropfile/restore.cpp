// /O: take the emulation code kept on line 10 of the save file, write the
// current drop file into the save file with that code, and rename it back.
#include "dropfile/access.h"
#include "dropfile/operations.h"
#include "frame/options.h"
#include "frame/report.h"
#include "frame/text.h"
#include "platform/os.h"
#include "platform/textio.h"

// Line 10 of the save file as it is: it goes back whole, whatever follows
// the code, so that /I then /O gives the line back as it was.
static char SavedLine[kLineCapacity];
static int savedLength;
// Set once the saved line went where the drop file's line 10 was.
static bool savedLinePut;

static void InspectSavedCode() {
    for (int i = 0; i < LineLength; ++i)
        SavedLine[i] = LineBuffer[i];
    savedLength = LineLength;
    if (LineBuffer[0] == '3')
        AnsiAvatarSeen = 'y';
    else if (LineBuffer[0] == '2')
        AvatarSeen = 'y';
}

// The saved line stands for the whole of the drop file's line 10.
static bool WriteSavedLine(Stream *output) {
    savedLinePut = true;
    StreamWrite(output, SavedLine, savedLength);
    // The saved line may lack its line end (the save file's last line, or
    // the front of a line longer than a piece, whose rest /I did not keep in
    // the drop file, or whose LF came after its CR); the drop file's next
    // line must not join it. It takes the end of the line it replaces: none
    // where that is the drop file's last line and has none, as /I left it.
    if (savedLength > 0 && SavedLine[savedLength - 1] == '\r')
        StreamWrite(output, "\n", 1);
    else if (savedLength > 0 && SavedLine[savedLength - 1] != '\n')
        WriteLineEnd(DropStream, output);
    return false;
}

// True when the save file took the drop file's place as it is: it holds,
// byte for byte, what the restore would write (the door left the drop file
// as /I made it), so once it is surely on the disk the host swaps it in.
// False, with nothing changed and DropStream read from the start again,
// where it differs or the host cannot swap it in. A drop file without a
// line 10 is refused, both files left as they are (status 2).
static bool SwappedSaveFileIn() {
    SaveStream = OpenOrFail(SaveFileName, "rb", kOpenFailed);
    Stream *same = StreamCompareTo(SaveStream);
    savedLinePut = false;
    CopyWithLineReplaced(DropStream, same, 10, WriteSavedLine);
    bool alike = StreamClose(same) == 0;
    CheckRead(SaveStream);
    // A drop file without a line 10 (empty, or cut short) has no place for
    // the code: restored, it would keep nothing of it, and the save file
    // holds the only whole copy of the caller's text.
    if (!savedLinePut)
        ReportError(" ooops, the %s file has no line 10 - nothing restored!\r\n\a\n", DropFileName,
                    kStatusFileFailure);
    if (alike && StreamCommit(SaveStream) != 0)
        ReportError(kNotUpdated, DropFileName, kStatusFileFailure);
    CloseOrFail(SaveStream, SaveFileName);
    if (alike) {
        CloseOrFail(DropStream, DropFileName);
        SwapResult swap = FileSwapIn(SaveFileName, DropFileName, 0);
        if (swap == kSwapDone) return true;
        if (swap == kSwapFailed) ReportError(kNotUpdated, DropFileName, kStatusFileFailure);
        OpenDropFile();
    }
    StreamRewind(DropStream);
    CheckRead(DropStream);
    return false;
}

// Finds the newest save file whose own drop file is there into SaveFileName
// and that drop file into DropFileName: another node's save file, newer or
// not, is no reason to give up this one's. A link under a save file's name
// (symbolic, or a name of another file than the drop file) is no save file
// and is left alone. Returns false when there is no save file at all; with
// save files but none paired, reports that the drop file is missing
// (status 2).
static bool FindSaveFilePair() {
    char save[kNameCapacity], drop[kNameCapacity];
    bool any = false;
    TextClear(DropFileName);
    // Each look for a drop file is a search of its own: the save files are
    // taken up one by one, by their place in the listing.
    for (int place = 0;; ++place) {
        save[0] = 0;
        if (!FindMatchAt("DORINFO?.$$$", place, save)) break;
        drop[0] = 0;
        FindOwnMatch("DORINFO?.DEF", drop, save);
        // Another file's bytes would go into the drop file as its own.
        if (!FileIsOwn(save, drop)) continue;
        any = true;
        if (drop[0] == 0) continue;
        TextCopy(SaveFileName, kNameCapacity, save);
        TextCopy(DropFileName, kNameCapacity, drop);
    }
    if (any && DropFileName[0] == 0)
        ReportError(" darn, couldn't find the DORINFO1.DEF file!\r\n\a\n", 0, kStatusFileFailure);
    return any;
}

void RestoreEmulation() {

    AvatarSeen = AnsiAvatarSeen = 'n';
    if (!FindSaveFilePair()) {
        const Segment line[] = {{kLightGrey, " initial emulation not "},
                                {kYellow, "AVATAR"},
                                {kLightGrey, " or "},
                                {kYellow, "ANSI/AVATAR"},
                                {kLightGrey, " - no change back needed\r\n\n"}};
        ReportLine(line, EMU_COUNT(line));
        ExitStatus = 0;
        return;
    }
    SaveStream = OpenOrFail(SaveFileName, "rk", kOpenFailed);
    InspectLines(SaveStream, 10, InspectSavedCode);
    CheckRead(SaveStream);
    CloseOrFail(SaveStream, SaveFileName);

    // A save file the downgrade made always holds 3 or 2 here; any other one
    // would cost the drop file its line 10, so both files are left alone.
    if (AnsiAvatarSeen != 'y' && AvatarSeen != 'y')
        ReportError(" ooops, the %s file holds no AVATAR code - nothing restored!\r\n\a\n",
                    SaveFileName, kStatusFileFailure);

    OpenDropFile();
    if (!SwappedSaveFileIn()) {
        // The save file holds the text this gives back, whatever a crash
        // does to the drop file: a code that changes alone goes over the
        // drop file's in place.
        if (!FileInPlaceKeepsTime() ||
            !PatchedDropFile(OpenOrFail(DropFileName, "rb", kOpenFailed), 10, WriteSavedLine)) {
            WriteWorkFile(DropStream, 10, WriteSavedLine, true);
            CloseOrFail(DropStream, DropFileName);
            PutWorkFileInPlace();
        }
        // Only now is the code back where it belongs: the save file may go,
        // for good: one that a power cut brought back would be taken for the
        // next caller's.
        DeleteOrFail(SaveFileName);
        if (FileSyncDirectory() != 0) ReportError(kDirectoryNotKept, 0, kStatusFileFailure);
    }

    bool ansi = AnsiAvatarSeen == 'y';
    const Segment line[] = {{kLightGrey, " changing "}, {kLightGreen, "%s", DropFileName},
                            {kLightGrey, " from "},     {kYellow, ansi ? "ANSI" : "ASCII/TTY"},
                            {kLightGrey, " -\x10 "},    {kYellow, ansi ? "ANSI/AVATAR" : "AVATAR"},
                            {kLightGrey, " "}};
    ReportLine(line, EMU_COUNT(line), "\n\n");
    ExitStatus = 3;
}
