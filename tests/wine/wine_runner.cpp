// Wine through the shell: wineboot for the prefix, tmux for the console, and
// the pane's SGR text turned back into screen cells.
#include "wine_runner.h"

#include <stdio.h>
#include <unistd.h>

#include "batch_cases.h"
#include "platform/hosted/cp437.h"

// The status starts at -1, and if it is still -1 after the call the log is replaced by the command
// line. Only a wineboot exit status of 0 makes the prefix ok.
WinePrefix::WinePrefix(const std::string &dir) : dir_(dir) {
    int status = -1;
    // Without Mono and Gecko wineboot asks no questions and is done sooner.
    std::string command = Env() + " timeout 300 " EMUSHIFT_WINE " wineboot -i 2>&1";
    log_ = CommandOutput(command, &status);
    if (status == -1) log_ = "cannot run " + command;
    ok_ = status == 0;
}

WinePrefix::~WinePrefix() {
    CommandOutput(Env() + " " EMUSHIFT_WINESERVER " -k 2>&1");
}

std::string WinePrefix::Env() const {
    return "env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX='" + dir_ +
           "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='";
}

// Each vector element is one argument with no shell to strip quotes, so dir_ stands bare here but
// quoted in Env(). The two lists of settings must be kept in step.
std::vector<std::string> WinePrefix::Command(const std::string &program,
                                             const std::vector<std::string> &args) const {
    std::vector<std::string> words = {"/usr/bin/setsid",
                                      "/usr/bin/env",
                                      "-u",
                                      "DISPLAY",
                                      "-u",
                                      "WAYLAND_DISPLAY",
                                      "WINEPREFIX=" + dir_,
                                      "WINEDEBUG=-all",
                                      "WINEDLLOVERRIDES=mscoree,mshtml=",
                                      EMUSHIFT_WINE,
                                      program};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

WineConsoleRun WinePrefix::RunInConsole(const std::string &dir, const std::string &batch,
                                        double timeoutSeconds) const {
    WineConsoleRun run;
    WriteBatch(dir + "/RUN.BAT", batch);
    std::string socket = dir + "/tmux.sock", done = dir + "/tmux.done";
    // Unsetting TMUX lets this work from inside a tmux session, and the empty configuration keeps
    // a user's settings from changing the pane.
    std::string tmux = "env -u TMUX tmux -f /dev/null -S '" + socket + "'";
    // The semicolons make touch run whatever status the batch returns. The long sleep keeps the
    // pane open, since its contents would be gone once its last process ended.
    std::string inPane = "cd '" + dir + "' && " + Env() +
                         " " EMUSHIFT_WINE " cmd /c RUN.BAT; touch '" + done + "'; sleep 3600";
    double start = Now();
    CommandOutput(tmux + " new-session -d -x 80 -y 25 \"" + inPane + "\" 2>&1");
    while (access(done.c_str(), F_OK) != 0 && Now() - start < timeoutSeconds)
        usleep(50000);
    run.seconds = Now() - start;
    // Looking again after the loop counts a batch that ended just at the limit as finished.
    run.finished = access(done.c_str(), F_OK) == 0;
    run.pane = CommandOutput(tmux + " capture-pane -p -e 2>&1");
    // Row comes before column, as in the format string; if tmux prints no numbers, both stay -1.
    sscanf(CommandOutput(tmux + " display -p '#{cursor_y} #{cursor_x}' 2>&1").c_str(), "%d %d",
           &run.cursorRow, &run.cursorCol);
    CommandOutput(tmux + " kill-server 2>&1");
    unlink(socket.c_str());
    // A marker left behind would make a later run in this directory look finished at once.
    unlink(done.c_str());
    return run;
}

// One SGR sequence's parameters applied to attr.
static void ApplySgr(const std::string &params, unsigned char *attr) {
    // DOS and ANSI colour orders differ in blue and red, cyan and brown.
    static const int kDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = *attr & 0x0F, bg = *attr >> 4;
    size_t at = 0;
    // The body runs at least once, so an empty parameter string acts as a reset. For example,
    // "36;44" applied to 0x07 sets fg to 3, then bg to 1, giving 0x13.
    do {
        size_t end = params.find(';', at);
        if (end == std::string::npos) end = params.size();
        int n = end > at ? atoi(params.substr(at, end - at).c_str()) : 0;
        // Numbers outside these ranges, such as 1 for bold, change nothing; bright colours come
        // from 90 to 97, so 96 gives 8 + 3 = 0x0B.
        if (n == 0)
            fg = 7, bg = 0;
        else if (n == 39)
            fg = 7;
        else if (n == 49)
            bg = 0;
        else if (n >= 30 && n <= 37)
            fg = kDos[n - 30];
        else if (n >= 90 && n <= 97)
            fg = 8 + kDos[n - 90];
        else if (n >= 40 && n <= 47)
            bg = kDos[n - 40];
        else if (n >= 100 && n <= 107)
            bg = 8 + kDos[n - 100];
        at = end + 1;
    } while (at <= params.size());
    *attr = (unsigned char)((bg << 4) | fg);
}

ScreenCapture ScreenFromPane(const std::string &pane, int cursorRow, int cursorCol) {
    ScreenCapture screen;
    screen.cursorRow = cursorRow;
    screen.cursorCol = cursorCol;
    screen.chars.assign((size_t)(screen.rows * screen.cols), ' ');
    screen.attrs.assign(screen.chars.size(), 0x07);
    // The attribute carries over from one line to the next, because only an SGR sequence changes
    // it.
    unsigned char attr = 0x07;
    int row = 0, col = 0;
    for (size_t i = 0; i < pane.size() && row < screen.rows;) {
        unsigned char c = (unsigned char)pane[i];
        if (c == '\n') {
            ++row, col = 0, ++i;
            continue;
        }
        if (c == 0x1B && i + 1 < pane.size() && pane[i + 1] == '[') {
            size_t end = pane.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
            // A sequence without a final letter ends the parse, leaving the remaining cells blank
            // in 0x07.
            if (end == std::string::npos) break;
            if (pane[end] == 'm') ApplySgr(pane.substr(i + 2, end - i - 2), &attr);
            i = end + 1;
            continue;
        }
        // One UTF-8 character: its code point, then its code page 437 byte.
        unsigned long at = i;
        int ch = Cp437FromUnicode(Utf8Next(pane.data(), pane.size(), &at));
        i = at;
        // Characters past the last column are consumed but dropped, so they never spill into the
        // next row.
        if (col < screen.cols) {
            size_t cell = (size_t)(row * screen.cols + col++);
            screen.chars[cell] = (unsigned char)(ch < 0 ? '?' : ch);
            screen.attrs[cell] = attr;
        }
    }
    return screen;
}
