// The command line: the switches judged into OptionFlags, the usage screen,
// and the program-wide exit status.
#ifndef EMUSHIFT_FRAME_OPTIONS_H
#define EMUSHIFT_FRAME_OPTIONS_H

// Six yes/no flags, 'n' at start and 'y' once a switch sets them.
struct OptionFlagsRecord {
    char restore;         // /O
    char errorFree;       // /R and /R-
    char errorFreeRemove; // /R-
    char downgrade;       // /I and /IO
    char discardSaveFile; // /IO
    char display;         // /D
};
extern OptionFlagsRecord OptionFlags;

// The status the run ends with; each operation stores its result here.
extern short ExitStatus;

// Exit statuses a batch file tests.
enum { kStatusDosTooOld = 1, kStatusFileFailure = 2, kStatusUsage = 5 };

// Judges every argument, first to last, into OptionFlags. Returns only when
// all were good; /?, /H or a bad argument end the process with status 5.
void ParseArguments(int argc, char **argv);

// Writes the usage screen through the console writer.
void ShowUsage();

// Writes the description line that opens the usage screen and a lone display.
void ShowDescriptionLine();

#endif
