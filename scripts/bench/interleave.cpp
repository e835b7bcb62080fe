// The benchmark's timer: runs each of the commands once a round, in turn, for
// a number of rounds, each run after the prepare command (untimed), and
// prints each command's median time in seconds, one a line. Interleaved, so
// that the machine's drift over the rounds falls on every command alike.
//   emushift_bench_interleave ROUNDS PREPARE COMMAND...
// A command is split at blanks; one that starts with "sh -c " is run by sh
// with the rest as its script.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::vector<std::string> Words(const std::string &command) {
    std::vector<std::string> words;
    if (command.compare(0, 6, "sh -c ") == 0) {
        words.push_back("sh");
        words.push_back("-c");
        words.push_back(command.substr(6));
        return words;
    }
    size_t at = 0;
    while (at < command.size()) {
        size_t end = command.find(' ', at);
        if (end == std::string::npos) end = command.size();
        if (end > at) words.push_back(command.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Seconds the command took from its start to its end; a negative number
// when it could not start.
double Run(const std::vector<std::string> &words) {
    std::vector<char *> argv;
    for (const std::string &word : words)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    int status = 0;
    bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
              waitpid(pid, &status, 0) == pid;
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    if (!ok) return -1;
    return (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: emushift_bench_interleave ROUNDS PREPARE COMMAND...\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    std::vector<std::vector<std::string>> commands;
    for (int i = 3; i < argc; ++i)
        commands.push_back(Words(argv[i]));
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t c = 0; c < commands.size(); ++c) {
            if (system(argv[2]) != 0) {
                fprintf(stderr, "emushift_bench_interleave: %s failed\n", argv[2]);
                return 1;
            }
            double seconds = Run(commands[c]);
            if (seconds < 0) {
                fprintf(stderr, "emushift_bench_interleave: cannot run %s\n", argv[3 + c]);
                return 1;
            }
            times[c].push_back(seconds);
        }
    for (std::vector<double> &t : times) {
        std::sort(t.begin(), t.end());
        size_t n = t.size();
        printf("%.9f\n", n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2);
    }
    return 0;
}
