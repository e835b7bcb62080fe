// Starts DOSBox in a process group of its own with SDL's dummy drivers, waits
// for it with a deadline, and kills the group when the deadline passes.
#include "dosbox_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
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
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(0);

    double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_RDONLY);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (none >= 0) dup2(none, 0);
        setenv("HOME", home, 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        // Set here too, so the group exists whichever process runs first.
        setpgid(pid, pid);
        result.started = true;
        int status = 0;
        for (;;) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                result.finished = WIFEXITED(status);
                result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (Now() - start > timeoutSeconds) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    result.seconds = Now() - start;
    result.log = ReadFileBytes(logPath);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
