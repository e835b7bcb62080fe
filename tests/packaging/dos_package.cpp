// Archives through unzip, texts byte by byte, the usage screen against the
// golden file of the scenario table.
#include "dos_package.h"

#include <stdlib.h>

#include <filesystem>

#include "batch_cases.h"
#include "emuconf.h"
#include "platform/hosted/cp437.h"
#include "scenario.h"

// Archives are listed and unpacked by unzip, and texts and screens are judged by functions that
// return their findings, "" standing for none. DosTextProblems takes both texts as bytes already
// read, so it touches no file. UsageBatch and UsageRunProblems work as a pair around a DOS run:
// the batch leaves numbered files, and the check must get the same directory and the program's
// index in the same list.
std::set<std::string> ZipMembers(const std::string &zip, bool withDirectories) {
    std::set<std::string> members;
    std::string list = CommandOutput("unzip -Z1 '" + zip + "'");
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string member = list.substr(at, end - at);
        if (!member.empty() && (withDirectories || member.back() != '/')) members.insert(member);
        // Steps past the newline; when the last line has none, end is the size and this ends the
        // loop.
        at = end + 1;
    }
    return members;
}

bool Unzip(const std::string &zip, const std::string &dir) {
    std::string command = "unzip -q '" + zip + "' -d '" + dir + "'";
    // An empty dir is refused before the shell is started.
    return !dir.empty() && system(command.c_str()) == 0;
}

std::string DosTextProblems(const std::string &bytes, const std::string &source, size_t columns,
                            size_t maxLines, bool asciiOnly) {
    if (bytes.empty()) return "the text is empty";
    // With this settled, every line is closed by a CR LF, so counting the pairs below counts all
    // lines.
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n")
        return "the last line has no CR LF";
    std::string readBack, problems;
    size_t lines = 0, start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = (unsigned char)bytes[i];
        std::string where = " on line " + std::to_string(lines + 1);
        if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') return "a CR without LF" + where;
            if (i - start > columns)
                problems += "line " + std::to_string(lines + 1) + " has " +
                            std::to_string(i - start) + " columns\n";
            readBack += '\n';
            // For "AB\r\nC\r\n" the first CR is at 2, giving width 2 and start 4; the second is at
            // 5, giving width 1, and lines ends at 2.
            start = i + 2;
            ++lines;
            ++i;
            continue;
        }
        if (c == '\n') return "an LF without CR" + where;
        // Allows 0x20 to 0x7E, so a tab fails too; CR and LF have been dealt with above and never
        // get here.
        if (asciiOnly && (c < 0x20 || c >= 0x7F))
            return "byte " + std::to_string((int)c) + " is not printable ASCII" + where;
        // Three bytes are enough, as no code page 437 character needs more in UTF-8; the returned
        // length says how many to append.
        char utf8[3];
        readBack.append(utf8, (size_t)Cp437ToUtf8(c, utf8));
    }
    if (lines > maxLines)
        problems += std::to_string(lines) + " lines, more than " + std::to_string(maxLines) + "\n";
    if (readBack != source) problems += "the text does not read back as its source\n";
    return problems;
}

std::string UsageBatch(const std::vector<std::string> &programs) {
    std::string batch;
    for (size_t i = 0; i < programs.size(); ++i) {
        std::string n = std::to_string(i);
        // Status 6 passes the first ERRORLEVEL test, which means "at least", and is stopped by the
        // second, so STATUSn.TXT appears for 5 alone.
        batch += "CLS\n" + programs[i] + " /?\nIF ERRORLEVEL 5 IF NOT ERRORLEVEL 6 ECHO 5 >STATUS" +
                 n + ".TXT\nSCRDUMP.COM\nCOPY SCREEN.BIN SCREEN" + n + ".BIN >NUL\n";
    }
    return batch;
}

std::string UsageRunProblems(const std::string &dir, size_t n, bool is8086) {
    std::string number = std::to_string(n), problems;
    if (!std::filesystem::exists(dir + "/STATUS" + number + ".TXT"))
        problems += "the status was not 5\n";
    ScreenCapture screen;
    if (!ReadScreenDump(dir + "/SCREEN" + number + ".BIN", &screen))
        return problems + "SCREEN" + number + ".BIN is missing or cut short\n";
    std::string golden = ReadFileBytes(TestDataDir() + "/scenarios/screens/help-question.txt");
    std::string text = FormatScreen(screen);
    if (is8086) {
        // The banner is row 0; the rest of the screen is the 80386 program's.
        const std::string banner = "row  00 |EMUSHIFT" EMU_VERSION_TEXT_8086 "  [C++]|\n";
        if (text.find(banner) == std::string::npos)
            problems += "no 8086 banner (" + banner + ") in\n" + text;
        // Row 0 goes from both sides, as the golden file has the other program's banner there; the
        // comparison below then serves both programs.
        golden = WithoutRow(golden, 0);
        text = WithoutRow(text, 0);
    }
    if (text != golden) problems += "the screen is not the usage screen:\n" + text;
    return problems;
}
