// Runs a batch file in a headless DOSBox session with a host directory as
// drive C:, for the DOS tests: no window, no sound, and a time limit; and
// reads the screen dump that SCRDUMP.COM leaves.
#ifndef EMUSHIFT_TESTS_DOS_DOSBOX_RUNNER_H
#define EMUSHIFT_TESTS_DOS_DOSBOX_RUNNER_H

#include <string>

#include "scenario.h"

struct DosboxResult {
    bool started = false;  // the DOSBox program was there to start
    bool finished = false; // DOSBox ended by itself within the time limit
    int exitCode = -1;     // DOSBox's own exit status when it finished
    double seconds = 0;    // how long the session ran
    std::string log;       // what DOSBox wrote to its standard output and error
};

// Writes batch as RUN.BAT into mountDir (each LF becomes CR LF), then runs
// the DOSBox program at the path dosbox with the configuration file conf, mounts
// mountDir as C:, makes it current and CALLs RUN.BAT; DOSBox exits when the
// batch ends. A session still running after timeoutSeconds is killed and
// reported as not finished.
DosboxResult RunDosbox(const std::string &dosbox, const std::string &conf,
                       const std::string &mountDir, const std::string &batch,
                       double timeoutSeconds);

// Reads SCREEN.BIN as SCRDUMP.COM writes it: rows, columns, cursor row and
// column, then character and attribute of every cell. False when the file
// is not whole.
bool ReadScreenDump(const std::string &path, ScreenCapture *screen);

#endif
