// fork and exec for the tests of the real program; the child does only what
// is safe between the two, since the tests fork from several threads.
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "scenario.h"

// A child forked from a big test process costs its parent a page fault for
// every page either touches until the exec; posix_spawn shares the memory
// instead and is far cheaper, so only a gate or a change of user forks.
pid_t StartProcess(const std::vector<std::string> &argv, const std::string &dir,
                   const std::string &outputPath, const ProcessOptions &options) {
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    if (options.gate < 0 && options.uid == (uid_t)-1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t child = -1;
        if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) child = -1;
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }
    pid_t child = fork();
    if (child != 0) return child;
    int in = open("/dev/null", O_RDONLY);
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(dir.c_str()) != 0)
        _exit(120);
    if (options.gate >= 0) {
        char byte;
        if (read(options.gate, &byte, 1) != 1) _exit(121);
    }
    if (options.uid != (uid_t)-1 && geteuid() == 0 &&
        (setgid((gid_t)options.uid) != 0 || setuid(options.uid) != 0))
        _exit(122);
    execv(args[0], args.data());
    _exit(127);
}

ProcessResult FinishProcess(pid_t pid, const std::string &outputPath) {
    ProcessResult result;
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid)
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    result.output = ReadFileBytes(outputPath);
    return result;
}

ProcessResult RunProcess(const std::vector<std::string> &argv, const std::string &dir,
                         const std::string &outputPath, const ProcessOptions &options) {
    return FinishProcess(StartProcess(argv, dir, outputPath, options), outputPath);
}

bool KilledBySignal(const ProcessResult &result) {
    // strace ends itself with its tracee's signal, or exits with 128 + it.
    return result.status == -SIGKILL || result.status == 128 + SIGKILL;
}

std::string StracePath(std::string *why) {
    std::string path;
    for (const char *candidate : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"})
        if (access(candidate, X_OK) == 0) {
            path = candidate;
            break;
        }
    if (path.empty()) {
        *why = "strace is not installed";
        return "";
    }
    // A container may forbid ptrace.
    ProcessResult probe =
        RunProcess({path, "-qq", "-o", "/dev/null", "/bin/true"}, "/", "/dev/null");
    if (probe.status != 0) {
        *why = "strace cannot trace here (status " + std::to_string(probe.status) + ")";
        return "";
    }
    return path;
}

std::vector<CallPoint> TraceCalls(const std::string &strace, const std::vector<std::string> &argv,
                                  const std::string &dir, const std::string &traceFile) {
    std::vector<std::string> command = {strace, "-f", "-qq", "-o", traceFile};
    command.insert(command.end(), argv.begin(), argv.end());
    RunProcess(command, dir, traceFile + ".out");
    std::vector<CallPoint> calls;
    std::map<std::string, int> seen;
    std::istringstream lines(ReadFileBytes(traceFile));
    bool loaded = false;
    for (std::string line; std::getline(lines, line);) {
        // "PID name(arguments) = result"; signals and exits are "---" and "+++".
        size_t at = line.find(' ');
        if (at == std::string::npos) continue;
        at = line.find_first_not_of(' ', at) - 1;
        size_t open = line.find('(', at + 1);
        std::string name = line.substr(at + 1, open == std::string::npos ? 0 : open - at - 1);
        if (name.empty() || name.find_first_of(" -+<") != std::string::npos) continue;
        int nth = ++seen[name];
        if (!loaded) {
            loaded = name == "execve";
            continue;
        }
        calls.push_back({name, nth, line.substr(at + 1)});
    }
    return calls;
}

std::vector<std::string> InjectAt(const std::string &strace, const CallPoint &point,
                                  const std::string &injection,
                                  const std::vector<std::string> &argv) {
    std::vector<std::string> command = {strace, "-f", "-qq", "-o", "/dev/null"};
    // Stopping the process at the traced calls alone is far cheaper than at
    // every call, but strace (6.1) then never sends an injected signal.
    if (injection.find("signal=") == std::string::npos) command.push_back("--seccomp-bpf");
    std::vector<std::string> inject = {"-e", "trace=" + point.name, "-e",
                                       "inject=" + point.name + ":" + injection +
                                           ":when=" + std::to_string(point.nth)};
    command.insert(command.end(), inject.begin(), inject.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}
