// Starts DOSBox with SDL's dummy drivers in a process group of its own and
// a scratch HOME, under RunWithDeadline.
#include "dosbox_runner.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

DosboxResult RunDosbox(const std::string &dosbox, const std::string &conf,
                       const std::string &mountDir, const std::string &batch,
                       double timeoutSeconds) {
    DosboxResult result;
    if (access(dosbox.c_str(), X_OK) != 0) {
        result.log = "cannot run " + dosbox;
        return result;
    }
    if (!WriteBatch(mountDir + "/RUN.BAT", batch)) {
        result.log = "cannot write " + mountDir + "/RUN.BAT";
        return result;
    }
    // DOSBox keeps its own files under HOME; a scratch one keeps the
    // user's untouched and the run independent of what is there.
    char home[] = "/tmp/emushift-dosbox-home-XXXXXX";
    if (mkdtemp(home) == 0) {
        result.log = "cannot make a scratch home directory";
        return result;
    }
    std::string logPath = std::string(home) + "/dosbox.log";
    std::string mount = "MOUNT C \"" + mountDir + "\"";
    std::vector<std::string> args = {dosbox, "-conf", conf,           "-c", mount, "-c",
                                     "C:",   "-c",    "CALL RUN.BAT", "-c", "EXIT"};
    DeadlineRun run = RunWithDeadline(
        args, {{"HOME", home}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, logPath,
        timeoutSeconds);
    result.started = run.started;
    result.finished = run.finished;
    result.exitCode = run.exitCode;
    result.seconds = run.seconds;
    result.log = ReadFileBytes(logPath);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
