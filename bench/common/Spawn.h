// Starting a program the way a player or a script does, for the benchmarks that time a whole process:
// its standard output read through a pipe (its errors dropped), the time until a line of it says
// something, and its exit status.
#pragma once

#include "common/Stats.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct SpawnResult {
    double ms = -1.0; // until `marker` was printed (or, without one, until the program ended)
    int status = -1;  // its exit status (-1: it did not exit normally, or could not start)
};

// Runs `args`; with `marker`, times the start until a line containing it arrives (the program then
// finishes on its own, untimed).
inline SpawnResult spawnAndTime(std::vector<std::string> args, const char* marker = nullptr) {
    SpawnResult result;
    int out[2];
    if (::pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    std::string seen;
    char buffer[512];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
        if (marker && seen.find(marker) != std::string::npos) {
            result.ms = msBetween(start, Clock::now());
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (!marker && result.status == 0) result.ms = msBetween(start, Clock::now());
    return result;
}

} // namespace bench
