// Runs the whole program once on the test platform, in a child process, in a
// directory of the test's own, and collects what it left behind.
#ifndef EMUSHIFT_TESTS_PROGRAM_RUNNER_H
#define EMUSHIFT_TESTS_PROGRAM_RUNNER_H

#include <string>
#include <vector>

#include "platform/test/test_host.h"
#include "scenario.h"

struct RunResult {
    int status = -1;         // the exit status, or -signal when the run crashed
    std::string stdoutBytes; // every byte standard output received
    std::string log;         // the log's lines (host.screenUnseen), each ending "\n"
    ScreenCapture screen;
    unsigned bells = 0;     // bells rung on the console
    std::vector<int> steps; // file steps made, by FileStep
};

// A temporary directory (in $TMPDIR, else /tmp) that is removed again with
// everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const {
        return path_;
    }

  private:
    std::string path_;
};

// Runs EMUSHIFT with args (without the program's name) in workDir on the
// host settings; results go through files in scratchDir.
RunResult RunProgramIn(const std::vector<std::string> &args, TestHostSettings host,
                       const std::string &workDir, const std::string &scratchDir);

// The test platform's settings a scenario's host field asks for.
TestHostSettings HostFor(const Scenario &scenario);

#endif
