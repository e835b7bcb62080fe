// What the robustness tests and the fuzz harness judge a finished run by:
// the text form a rewrite gives a drop file, its pieces, and the report line
// the run left on the screen.
#ifndef EMUSHIFT_TESTS_ROBUST_RUN_CHECKS_H
#define EMUSHIFT_TESTS_ROBUST_RUN_CHECKS_H

#include <map>
#include <string>
#include <vector>

#include "scenario.h"

// The bytes a text-mode read delivers: every CR dropped, nothing from the
// first Ctrl-Z on.
std::string TextForm(const std::string &bytes);

// The bytes a rewrite copies of a line it leaves alone: nothing from the
// first Ctrl-Z on, each CR dropped unless an LF follows it.
std::string CopyForm(const std::string &bytes);

// The text form cut into the lines the program counts: each up to and
// including its LF, however long.
std::vector<std::string> Lines(const std::string &bytes);

// True when the two files hold the same text (byte for byte, or once copied).
bool SameText(const std::string &a, const std::string &b);

// True when text survived a run that may have changed line 5 or line 10 of
// it: files (name as spelt: bytes) hold it whole in the drop file dropName
// or in its own save, work or pending file (spelt as the program spells
// them for dropName), or the drop file's pieces are text's but for those
// two.
bool KeepsText(const std::map<std::string, std::string> &files, const std::string &dropName,
               const std::string &text);

// The last report line on the screen: the text from the last bullet before
// the cursor up to the cursor, without trailing blanks (rows joined), and
// the foreground of the cell after the bullet; found is false without one.
struct ReportText {
    bool found = false;
    std::string text;
    int colour = -1;
};
ReportText LastReportLine(const ScreenCapture &screen);

// The FileStep kinds (a bit mask of 1 << FileStep) whose failure the
// program reports with this report line's text; 0 when it is none of the
// program's file-failure messages.
unsigned FailureKinds(const std::string &text);

#endif
