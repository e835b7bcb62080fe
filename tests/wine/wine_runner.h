// Runs the Windows programs under Wine for the tests, headless: one scratch
// Wine prefix, made once (wineboot is slow), and batch files run by cmd.exe
// in a real console, Wine's console in an 80x25 tmux pane, which is read
// back as text with its colours.
#ifndef EMUSHIFT_TESTS_WINE_WINE_RUNNER_H
#define EMUSHIFT_TESTS_WINE_WINE_RUNNER_H

#include <string>
#include <vector>

#include "scenario.h"

struct WineConsoleRun {
    bool finished = false; // the batch ended within the time limit
    double seconds = 0;
    std::string pane; // the pane as capture-pane -p -e gives it
    int cursorRow = -1, cursorCol = -1;
};

class WinePrefix {
  public:
    // Makes a Wine prefix in dir (which must not exist yet); ok() tells
    // whether wineboot managed, log() what it wrote.
    explicit WinePrefix(const std::string &dir);
    // Ends the prefix's wineserver.
    ~WinePrefix();
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    bool ok() const {
        return ok_;
    }
    const std::string &log() const {
        return log_;
    }

    // The environment a command needs to run in this prefix, as "env ..."
    // words for a shell line.
    std::string Env() const;

    // The same as the words of a command line that runs program with args
    // in this prefix outside any console: setsid, env and wine.
    std::vector<std::string> Command(const std::string &program,
                                     const std::vector<std::string> &args) const;

    // Writes batch as RUN.BAT into dir (each LF becomes CR LF) and runs
    // "cmd /c RUN.BAT" there in an 80x25 tmux pane of a server of its own;
    // when the batch has ended, or after timeoutSeconds, reads the pane back.
    WineConsoleRun RunInConsole(const std::string &dir, const std::string &batch,
                                double timeoutSeconds) const;

  private:
    std::string dir_;
    bool ok_ = false;
    std::string log_;
};

// The screen a pane shows, from capture-pane -p -e text: glyphs back to code
// page 437, SGR colours back to DOS attributes (the terminal's default
// colours as 07), and the cursor.
ScreenCapture ScreenFromPane(const std::string &pane, int cursorRow, int cursorCol);

#endif
