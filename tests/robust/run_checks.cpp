// The judging helpers of run_checks.h; the messages are matched by their
// opening words, the file's name left open.
#include "run_checks.h"

#include <algorithm>

#include "platform/test/test_host.h"

std::string TextForm(const std::string &bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == 0x1A) break;
        if (c != '\r') text += c;
    }
    return text;
}

std::string CopyForm(const std::string &bytes) {
    std::string copy;
    size_t end = std::min(bytes.find('\x1a'), bytes.size());
    for (size_t i = 0; i < end; ++i)
        if (bytes[i] != '\r' || (i + 1 < end && bytes[i + 1] == '\n')) copy += bytes[i];
    return copy;
}

std::vector<std::string> Lines(const std::string &bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : TextForm(bytes)) {
        line += c;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool SameText(const std::string &a, const std::string &b) {
    return a == b || CopyForm(a) == CopyForm(b);
}

bool KeepsText(const std::map<std::string, std::string> &files, const std::string &dropName,
               const std::string &text) {
    // The program's own files are spelt as the drop file is: their letter
    // takes the case of its name's first.
    bool lower = !dropName.empty() && dropName[0] >= 'a';
    std::string base = dropName.substr(0, 9);
    for (const std::string &name :
         {dropName, base + "$$$", base + (lower ? "$$r" : "$$R"), base + (lower ? "$$c" : "$$C")}) {
        auto found = files.find(name);
        if (found != files.end() && SameText(found->second, text)) return true;
    }
    auto drop = files.find(dropName);
    if (drop == files.end()) return false;
    std::vector<std::string> a = Lines(text), b = Lines(drop->second);
    for (std::vector<std::string> *lines : {&a, &b}) {
        if (lines->size() >= 10) lines->erase(lines->begin() + 9);
        if (lines->size() >= 5) lines->erase(lines->begin() + 4);
    }
    return a == b;
}

ReportText LastReportLine(const ScreenCapture &screen) {
    ReportText report;
    // A tail that went to a redirected standard output leaves the cursor
    // where it was, so the next report line may start inside a row.
    size_t end =
        std::min(screen.chars.size(), (size_t)(screen.cursorRow * screen.cols + screen.cursorCol));
    size_t bullet = end;
    while (bullet > 0 && screen.chars[bullet - 1] != 0xFE)
        --bullet;
    if (bullet == 0) return report;
    report.found = true;
    report.colour = bullet < screen.attrs.size() ? screen.attrs[bullet] & 0x0F : -1;
    for (size_t i = bullet; i < end; ++i)
        report.text += (char)screen.chars[i];
    report.text.erase(report.text.find_last_not_of(' ') + 1);
    return report;
}

unsigned FailureKinds(const std::string &text) {
    static const struct {
        const char *opening;
        unsigned kinds;
    } kMessages[] = {
        {" ooops, couldn't open the ", 1u << kStepOpen},
        // A save file made as a second name of the drop file is created too,
        // under the work file's name, and renamed to its own.
        {" ooops, couldn't create the ",
         (1u << kStepOpen) | (1u << kStepSwap) | (1u << kStepRename)},
        {" ack - could not open EXITINFO.BBS file!", 1u << kStepOpen},
        {" ooops, couldn't read the directory!", 1u << kStepSearch},
        {" ooops, couldn't write the directory!", 1u << kStepCommit},
        {" ooops, couldn't read the ", 1u << kStepRead},
        // A finished file is written out, committed, closed and measured.
        {" ooops, couldn't write the ",
         (1u << kStepWrite) | (1u << kStepCommit) | (1u << kStepClose)},
        {" uhhh - could not read EXITINFO.BBS file!", 1u << kStepRead},
        // Written bytes are checked when the file is closed.
        {" ooops, couldn't close the ", (1u << kStepClose) | (1u << kStepWrite)},
        {" uhhh - could not close EXITINFO.BBS file!", 1u << kStepClose},
        {" could not remove ", 1u << kStepDelete},
        // Putting the new text in place: the swap, or the rename to the
        // pending file and the copy in place from it.
        {" ooops, could not update the ",
         (1u << kStepRename) | (1u << kStepSwap) | (1u << kStepOpen) | (1u << kStepRead) |
             (1u << kStepWrite) | (1u << kStepCommit) | (1u << kStepClose)},
        {" darn, couldn't find ", 1u << kStepSearch},
    };
    for (const auto &message : kMessages)
        if (text.compare(0, std::string(message.opening).size(), message.opening) == 0)
            return message.kinds;
    return 0;
}
