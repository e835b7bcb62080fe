// The archive checks: unzip through the shell, the DOS text rules, and the
// usage screens as SCRDUMP.COM leaves them.
#include "archive_checks.h"

#include <filesystem>

#include "batch_cases.h"
#include "emuconf.h"
#include "platform/hosted/cp437.h"
#include "scenario.h"

// Findings come back as text and "" means nothing was found, so a test can compare with "" and
// print the rest. The archive helpers run unzip through the shell and go by its exit status. The
// usage check has two halves tied by file names: UsageScreensBatch writes commands that leave
// STATUSn.TXT and SCREENn.BIN, and once a DOS session has run them, UsageScreenProblems looks for
// those names under the same index n.
std::set<std::string> ZipMembers(const std::string &zip) {
    std::set<std::string> members;
    int status = -1;
    std::string list = CommandOutput("unzip -Z1 '" + zip + "' 2>/dev/null", &status);
    if (status != 0) return members;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string member = list.substr(at, end - at);
        if (!member.empty() && member.back() != '/') members.insert(member);
        at = end + 1;
    }
    return members;
}

bool Unzip(const std::string &zip, const std::string &dir) {
    int status = -1;
    CommandOutput("unzip -q '" + zip + "' -d '" + dir + "' 2>&1", &status);
    return status == 0;
}

// A broken line end or a forbidden byte returns at once and drops what was gathered; width, line
// count and read-back findings add up in problems.
std::string DosTextProblems(const std::string &bytes, const DosTextRules &rules) {
    if (bytes.empty()) return "the text is empty";
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n")
        return "the last line has no CR LF";
    std::string readBack, problems;
    size_t lines = 0, start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = (unsigned char)bytes[i];
        const std::string where = " on line " + std::to_string(lines + 1);
        if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') return "a CR without LF" + where;
            // One byte is one column in code page 437, so with columns at 79 a line of 79 bytes
            // passes and one of 80 is reported.
            if (i - start > rules.columns)
                problems += "line " + std::to_string(lines + 1) + " has " +
                            std::to_string(i - start) + " columns\n";
            readBack += '\n';
            start = i + 2;
            ++lines;
            // Steps over the LF of the pair, which the bare LF test below would otherwise reject.
            ++i;
            continue;
        }
        if (c == '\n') return "an LF without CR" + where;
        if (rules.asciiOnly && (c < 0x20 || c >= 0x7F))
            return "byte " + std::to_string(c) + " is not printable ASCII" + where;
        char utf8[3];
        readBack.append(utf8, (size_t)Cp437ToUtf8(c, utf8));
    }
    if (lines > rules.lines) problems += std::to_string(lines) + " lines\n";
    if (readBack != ReadFileBytes(rules.source))
        problems += "the text does not read back as " + rules.source + "\n";
    return problems;
}

std::string UsageScreensBatch(const std::vector<std::string> &programs) {
    std::string batch;
    for (size_t i = 0; i < programs.size(); ++i) {
        const std::string n = std::to_string(i);
        // IF ERRORLEVEL n holds for n and above, so the pair of tests lets through exactly 5. The
        // dump is copied to a numbered name before the next program's turn.
        batch += "CLS\n" + programs[i] + " /?\nIF ERRORLEVEL 5 IF NOT ERRORLEVEL 6 ECHO 5 >STATUS" +
                 n + ".TXT\nSCRDUMP.COM\nCOPY SCREEN.BIN SCREEN" + n + ".BIN >NUL\n";
    }
    return batch;
}

std::string UsageScreenProblems(const std::string &dir, size_t n, bool is8086) {
    const std::string i = std::to_string(n);
    std::string problems;
    if (!std::filesystem::exists(dir + "/STATUS" + i + ".TXT"))
        problems += "the status was not 5\n";
    ScreenCapture screen;
    // Without a whole dump there is nothing to compare, but the status finding is still returned.
    if (!ReadScreenDump(dir + "/SCREEN" + i + ".BIN", &screen))
        return problems + "no whole SCREEN" + i + ".BIN";
    const std::string text = FormatScreen(screen);
    if (is8086) {
        if (text.find("|EMUSHIFT" EMU_VERSION_TEXT_8086 "  [C++]") == std::string::npos)
            problems += "no 8086 banner on the screen:\n" + text;
    } else {
        std::string golden = TestDataDir() + "/scenarios/screens/help-question.txt";
        problems += CompareGolden(golden, text);
    }
    return problems;
}
