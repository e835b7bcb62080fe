// Command-line grammar: one switch per argument, judged by its first three
// characters; the usage screen mirrors the switch table.
#include "frame/options.h"

#include "frame/report.h"
#include "frame/text.h"
#include "platform/textio.h"

// Turns the command line into flags that the run sequence reads after the last argument is judged.
// Each argument can only switch flags on, so several switches add up and their order does not
// matter: the operations run in the sequence's own order. A bad argument or a call for help ends
// the process during the parsing, before an operation has touched a file.
OptionFlagsRecord OptionFlags = {'n', 'n', 'n', 'n', 'n', 'n'};
short ExitStatus = 0;

// The slash, the switch letter and the modifier: nothing further is looked at.
static char argumentBuffer[4];

// Sets the flags for one argument. A modifier adds a second flag to its switch's own: "/IO" sets
// downgrade and discardSaveFile, "/R-" sets errorFree and errorFreeRemove. Nothing sets a flag
// back to 'n', so "/R- /R" still removes the marker. An empty argument fails the slash test and
// ends the run.
static void JudgeArgument(const char *argument) {
    TextClear(argumentBuffer);
    TextCopy(argumentBuffer, sizeof argumentBuffer, argument);
    if (argumentBuffer[0] != '/') ReportError(" invalid parameter!\r\n\a\n", 0, kStatusUsage);
    // For a lone "/" the text ends at index 1, so index 2 is not looked at; the switch below then
    // rejects the argument.
    char modifier = argumentBuffer[1] != 0 ? argumentBuffer[2] : '\0';
    switch (argumentBuffer[1]) {
    case 'D':
    case 'd': OptionFlags.display = 'y'; break;
    case 'I':
    case 'i':
        OptionFlags.downgrade = 'y';
        // Any other character behind the letter is ignored: "/IX" acts as "/I".
        if (modifier == 'O' || modifier == 'o') OptionFlags.discardSaveFile = 'y';
        break;
    case 'O':
    case 'o': OptionFlags.restore = 'y'; break;
    case 'R':
    case 'r':
        OptionFlags.errorFree = 'y';
        if (modifier == '-') OptionFlags.errorFreeRemove = 'y';
        break;
    case '?':
    case 'H':
    // No break is needed, since ProcessExit does not come back.
    case 'h': ShowUsage(); ProcessExit(kStatusUsage);
    default: ReportError(" invalid / option parameter!\r\n\a\n", 0, kStatusUsage);
    }
}

void ParseArguments(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        JudgeArgument(argv[i]);
}

void ShowDescriptionLine() {
    const Segment line[] = {
        {kLightGreen,
         " RemoteAccess 1.xx/2.xx DORINFO1.DEF AVATAR Door Compatibility Convertor\r\n"}};
    ReportLine(line, EMU_COUNT(line));
}

// The strings are passed as formats, so a percent sign in the help text would have to be doubled.
// Continuation lines are indented by 23 blanks: 9 before the name, 11 for "EMUSHIFT /I" and 3
// behind it.
void ShowUsage() {
    ShowDescriptionLine();
    const Segment synopsis[] = {{kLightGrey, " usage: "},
                                {kYellow, "EMUSHIFT [/I|/O|/IO|/R|/R-|/D|/?]\r\n\n"}};
    ReportLine(synopsis, EMU_COUNT(synopsis));
    ConsoleText(kWhite, "         EMUSHIFT /I");
    ConsoleText(kLightGrey, "   check DORINFO1.DEF file for AVATAR - ANSI/AVATAR codes.\r\n");
    ConsoleText(kLightGrey,
                "                       if ANSI/AVATAR is in effect, change to ANSI only.\r\n");
    ConsoleText(kLightGrey,
                "                       if AVATAR is in effect, change to ASCII/TTY only.\r\n");
    ConsoleText(kLightGrey,
                "                       if ASCII/TTY or ANSI - no change to DORINFO1.DEF.\r\n\n");
    ConsoleText(kWhite, "         EMUSHIFT /O");
    ConsoleText(kLightGrey, "   restore DORINFO1.DEF to original AVATAR or ANSI/AVATAR.\r\n\n");
    ConsoleText(kWhite, "         EMUSHIFT /IO");
    ConsoleText(kLightGrey, "  change DORINFO1.DEF but do not create tempfile for /O.\r\n\n");
    ConsoleText(kWhite, "         EMUSHIFT /R ");
    ConsoleText(kLightGrey, "  add -R to DORINFO1.DEF for error-free connections only.\r\n\n");
    ConsoleText(kWhite, "         EMUSHIFT /R-");
    ConsoleText(kLightGrey, "  remove -R from DORINFO1.DEF for error-free connects.\r\n\n");
    ConsoleText(kWhite, "         EMUSHIFT /D ");
    ConsoleText(kLightGrey, "  display contents of DORINFO1.DEF file.\r\n");
}
