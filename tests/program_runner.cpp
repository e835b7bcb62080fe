// The child process gets a pristine copy of the program's state with every
// fork, so each run starts as a fresh process would.
#include "program_runner.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "frame/host.h"
#include "frame/run.h"
#include "platform/hosted/screen_model.h"

// An empty TMPDIR counts as unset. mkdtemp fills in the six X's inside the string itself, so path_
// is taken from pattern only afterwards.
TempDir::TempDir() {
    // TMPDIR moves the runs elsewhere: the FUSE lane's mount.
    const char *root = getenv("TMPDIR");
    std::string pattern =
        std::string(root != 0 && root[0] != 0 ? root : "/tmp") + "/emushift-test-XXXXXX";
    if (mkdtemp(&pattern[0]) == 0) abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    // rm cannot empty a directory that lacks write or search permission, so chmod gives these back
    // first. Its own failure is ignored: after the ";" the status tested is rm's.
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
}

RunResult RunProgramIn(const std::vector<std::string> &args, TestHostSettings host,
                       const std::string &workDir, const std::string &scratchDir) {
    std::string resultPath = scratchDir + "/result.bin";
    std::string stdoutPath = scratchDir + "/stdout.bin";
    std::string copyPath = scratchDir + "/stdout-console.bin";
    std::string logPath = scratchDir + "/log.txt";
    // A run that dies before writing its results must not be judged by those of an earlier run in
    // the same scratchDir. The stdout file needs no unlink, as O_TRUNC empties it.
    unlink(resultPath.c_str());
    unlink(copyPath.c_str());
    unlink(logPath.c_str());
    // Text still buffered at the fork would be held by both processes and could come out twice,
    // once in the captured output.
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Status 120 means the set-up failed before the program began. _exit leaves the buffers
        // and exit handlers inherited from the test process alone.
        if (out < 0 || dup2(out, 1) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
        close(out);
        host.resultPath = resultPath.c_str();
        host.stdoutCopyPath = copyPath.c_str();
        host.logPath = logPath.c_str();
        TestHost = host;
        ScreenReset(host.rows, host.cols);
        std::vector<char *> argv;
        argv.push_back((char *)"EMUSHIFT");
        for (const std::string &arg : args)
            argv.push_back((char *)arg.c_str());
        argv.push_back(0);
        CaptureDosVersion();
        RunProgram((int)argv.size() - 1, argv.data());
    }
    RunResult result;
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    // A run killed by signal 11 gives -11, so a crash can't be mistaken for an exit status.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    result.stdoutBytes = ReadFileBytes(host.stdoutIsConsole ? copyPath : stdoutPath);
    result.log = ReadFileBytes(logPath);
    std::string bytes = ReadFileBytes(resultPath);
    size_t header = bytes.find('\n');
    size_t stepsEnd = header == std::string::npos ? header : bytes.find('\n', header + 1);
    // Without two complete lines in the result file the screen, bells and steps keep their
    // defaults; status, output and log are already set.
    if (stepsEnd == std::string::npos) return result;
    int status = 0;
    ScreenCapture &screen = result.screen;
    sscanf(bytes.c_str(), "status %d rows %d cols %d cursor %d %d bells %u", &status, &screen.rows,
           &screen.cols, &screen.cursorRow, &screen.cursorCol, &result.bells);
    // The 7 passes over the first line's LF and the six characters ahead of the counts.
    std::istringstream steps(bytes.substr(header + 7, stepsEnd - header - 7));
    for (int count; steps >> count;)
        result.steps.push_back(count);
    size_t cells = (size_t)(screen.rows * screen.cols);
    // Cells are pairs of character and attribute: 25 rows of 80 take 4000 bytes. The bound tests
    // the attribute's offset, so half a pair at the end is dropped and both vectors stay equally
    // long.
    for (size_t i = 0; i < cells && stepsEnd + 2 + 2 * i < bytes.size(); ++i) {
        screen.chars.push_back((unsigned char)bytes[stepsEnd + 1 + 2 * i]);
        screen.attrs.push_back((unsigned char)bytes[stepsEnd + 2 + 2 * i]);
    }
    return result;
}

static unsigned short Version(const std::string &text) {
    // "M.mm": AL major, AH minor, as INT 21h 30h returns them.
    unsigned major = 0, minor = 0;
    sscanf(text.c_str(), "%u.%u", &major, &minor);
    // "3.30" gives 1E03h; without a minor part, "5" gives 0005h.
    return (unsigned short)((minor << 8) | major);
}

TestHostSettings HostFor(const Scenario &s) {
    TestHostSettings host;
    if (s.host.count("dos")) host.int21Version = Version(s.Setting("dos"));
    if (s.host.count("dv")) {
        host.int21Desqview = 0x2B00;
        unsigned short v = Version(s.Setting("dv"));
        // DESQview's version has the major number in the high byte, so the halves trade places:
        // "2.42" goes from 2A02h to 022Ah.
        host.desqviewVersion = (unsigned short)(((v & 0xFF) << 8) | (v >> 8));
    }
    if (s.host.count("w4680"))
        host.int2F4680 = (unsigned short)strtoul(s.Setting("w4680").c_str(), 0, 16);
    if (s.host.count("w1600"))
        host.int2F1600 = (unsigned short)strtoul(s.Setting("w1600").c_str(), 0, 16);
    std::string order = s.Setting("order");
    host.order = order == "sorted" ? kListSorted : order == "reverse" ? kListReverse : kListAsIs;
    // Without an order the test lists sorted too, so that runs repeat.
    if (order.empty()) host.order = kListSorted;
    host.stdoutIsConsole = s.Setting("stdout") == "console";
    host.graphicsMode = s.Setting("graphics") == "yes";
    // The index is the bit number in the step masks, so the words must stand in FileStep's order.
    static const char *const kKinds[kFileSteps] = {"open",   "read",   "write",  "close", "delete",
                                                   "rename", "search", "commit", "swap"};
    std::string fault = s.Setting("fault"), then = s.Setting("then");
    for (int i = 0; i < kFileSteps; ++i) {
        // "write:2" sets just the write bit, "any:2" the bit of every step.
        if (fault.substr(0, fault.find(':')) == kKinds[i] || fault.compare(0, 4, "any:") == 0)
            host.faultSteps |= 1u << i;
        if (then == kKinds[i]) host.thenSteps |= 1u << i;
    }
    // "write:2" counts from 2. With no colon, npos + 1 wraps to 0 and atoi reads the word itself,
    // giving 0.
    if (!fault.empty()) host.faultCountdown = atoi(fault.substr(fault.find(':') + 1).c_str());
    // The name lives as long as the scenario, which outlives the run.
    if (s.host.count("faultfile")) host.faultFile = s.host.find("faultfile")->second.c_str();
    host.faultOpening = atoi(s.Setting("faultopen", "0").c_str());
    host.swapUnable = s.Setting("swap") == "no";
    host.diskKeeps = atol(s.Setting("diskkeeps", "-1").c_str());
    return host;
}
