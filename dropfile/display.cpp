// /D: read the first fourteen lines of the drop file by position and show
// their fields with the compatibility level they imply. Changes no file.
#include "dropfile/access.h"
#include "dropfile/operations.h"
#include "frame/console.h"
#include "frame/options.h"
#include "frame/report.h"
#include "frame/text.h"
#include "platform/textio.h"

struct DropFileSummaryRecord {
    char systemName[71];
    char sysopFirstName[71];
    char sysopLastName[71];
    char comPort[7];
    char lineSettings[25];
    char networkType[10];
    char userFirstName[71];
    char userLastName[71];
    char userLocation[71];
    char emulationName[15];
    char securityLevel[10];
    char timeRemaining[7];
    char compatibility[18];
    char dashInLineSettings;
    char fossilDetected;
};
// Left to zero, so that the record costs the DOS image no bytes; the two
// flags get their 'n' when the display starts.
static DropFileSummaryRecord DropFileSummary;

// A field takes the piece's text before its first LF, cut to the field's
// room of capacity bytes.
static void TakeLine(char *field, int capacity) {
    int n = 0;
    while (n < LineLength && n < capacity - 1 && LineBuffer[n] != '\n') {
        field[n] = LineBuffer[n];
        ++n;
    }
    field[n] = 0;
}

// True when the piece begins with prefix.
static bool BeginsWith(const char *prefix);

// The field takes shown when the piece begins with prefix, else the line.
static void TakeLineOr(char *field, int capacity, const char *prefix, const char *shown) {
    if (BeginsWith(prefix))
        TextCopy(field, capacity, shown);
    else
        TakeLine(field, capacity);
}

static bool BeginsWith(const char *prefix) {
    for (int i = 0; prefix[i] != 0; ++i)
        if (i >= LineLength || LineBuffer[i] != prefix[i]) return false;
    return true;
}

static bool TextHoldsDash() {
    for (int i = 0; i < LineLength && LineBuffer[i] != '\n'; ++i)
        if (LineBuffer[i] == '-') return true;
    return false;
}

// Reads the next line: its first piece stays in LineBuffer, the rest of a
// long line is passed over. A read that finds no data leaves the previous
// piece in LineBuffer, so the line it stands for is handled as a copy.
static void ReadLine(Stream *input) {
    if (!ReadLinePiece(input) || PieceEndsLine(input)) return;
    // The rest of a long line is read into a buffer of its own and dropped.
    char rest[kLineCapacity];
    int got;
    do
        got = StreamReadPiece(input, rest, kLineCapacity);
    while (got > 0 && rest[got - 1] != '\n');
    CheckRead(input);
}

// One pass over lines 1 to 14; what follows them is not read.
static void ReadFields() {
    DropFileSummaryRecord &s = DropFileSummary;
    ReadLine(DropStream);
    TakeLine(s.systemName, sizeof s.systemName);
    ReadLine(DropStream);
    TakeLine(s.sysopFirstName, sizeof s.sysopFirstName);
    ReadLine(DropStream);
    TakeLine(s.sysopLastName, sizeof s.sysopLastName);
    ReadLine(DropStream);
    TakeLineOr(s.comPort, sizeof s.comPort, "COM0", "LOCAL");
    ReadLine(DropStream);
    if (TextHoldsDash()) s.dashInLineSettings = 'y';
    TakeLineOr(s.lineSettings, sizeof s.lineSettings, "0", "LOCAL,N,8,1");
    ReadLine(DropStream);
    TakeLineOr(s.networkType, sizeof s.networkType, "0", "NONE");
    ReadLine(DropStream);
    TakeLine(s.userFirstName, sizeof s.userFirstName);
    ReadLine(DropStream);
    TakeLine(s.userLastName, sizeof s.userLastName);
    ReadLine(DropStream);
    TakeLine(s.userLocation, sizeof s.userLocation);
    ReadLine(DropStream);
    char code = LineBuffer[0];
    TextCopy(s.emulationName, sizeof s.emulationName, EmulationName(code));
    const char *level = "UNKNOWN";
    if (code == '0' || code == '1') level = "RemoteAccess 0.04";
    if (code == '2' || code == '3') level = "RemoteAccess 1.00";
    if (s.dashInLineSettings == 'y') level = "RemoteAccess 2.00";
    TextCopy(s.compatibility, sizeof s.compatibility, level);
    ReadLine(DropStream);
    TakeLine(s.securityLevel, sizeof s.securityLevel);
    ReadLine(DropStream);
    TakeLine(s.timeRemaining, sizeof s.timeRemaining);
    if (!StreamAtEnd(DropStream)) {
        ReadLine(DropStream);
        if (BeginsWith("F")) s.fossilDetected = 'y';
    }
    if (!StreamAtEnd(DropStream)) ReadLine(DropStream);
}

static void Field(const char *label, int colour, const char *format, const char *value) {
    ConsoleText(kLightGrey, label);
    ConsoleText(colour, format, value);
}

// "%s %s": two names with a blank between them, each written as it stands.
static void NameField(const char *label, const char *first, const char *last) {
    ConsoleText(kLightGrey, label);
    ConsoleText(kWhite, "%s ", first);
    ConsoleText(kWhite, "%s\r\n", last);
}

void ShowDropFile(int argc) {
    DropFileSummary.dashInLineSettings = 'n';
    DropFileSummary.fossilDetected = 'n';
    FindDropFile(kNoDropFile);
    DropStream = OpenOrFail(DropFileName, "r", kOpenFailed);
    ReadFields();

    const DropFileSummaryRecord &s = DropFileSummary;
    if (argc == 2) ShowDescriptionLine();
    const Segment heading[] = {{kLightGrey, " current contents of "},
                               {kLightGreen, "%s", DropFileName},
                               {kLightGrey, " file:\r\n\n"}};
    ReportLine(heading, EMU_COUNT(heading));
    Field("  Compatibility: ", kYellow, "%s\r\n\n", s.compatibility);
    Field("    System name: ", kWhite, "%s\r\n", s.systemName);
    NameField("   SysOp's name: ", s.sysopFirstName, s.sysopLastName);
    Field("       COM port: ", kWhite, "%s\r\n", s.comPort);
    Field("  Line settings: ", kWhite, "%s\r\n", s.lineSettings);
    Field("   Network type: ", kWhite, "%s\r\n", s.networkType);
    NameField("      User name: ", s.userFirstName, s.userLastName);
    Field("  User location: ", kWhite, "%s\r\n", s.userLocation);
    Field("      Emulation: ", kLightRed, "%s\r\n", s.emulationName);
    Field(" Security level: ", kWhite, "%s\r\n", s.securityLevel);
    Field(" Time remaining: ", kWhite, "%s\r\n", s.timeRemaining);
    if (s.fossilDetected == 'y') Field("  FOSSIL detect: ", kWhite, "F\r\n", 0);
    ConsoleSetColour(kLightGrey);
    StdoutText(" \n");

    CloseOrFail(DropStream, DropFileName);
    if (argc == 2) ExitStatus = 4;
}
