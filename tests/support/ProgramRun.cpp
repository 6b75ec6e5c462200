#include "support/ProgramRun.h"
#include "support/ExecArguments.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvello::testing {

namespace {

void drain(int fd, std::string& into, bool& open) {
    char buffer[4096];
    auto count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
    } else {
        open = false;
    }
}

constexpr std::chrono::milliseconds readinessInterval{100};

} // namespace

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         double timeoutSeconds, const ProgramReadiness& stopWhen, int stopSignal) {
    ProgramResult result;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);

    ExecArguments spawnArguments(path, arguments, environment);

    pid_t pid = 0;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, spawnArguments.argv(),
                              spawnArguments.envp());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (stopWhen && !result.stoppedWhenReady && stopWhen(result)) {
            result.stoppedWhenReady = true;
            kill(pid, stopSignal);
            if (stopSignal == SIGKILL) {
                break;
            }
        }
        if (stopWhen && !result.stoppedWhenReady) {
            remaining = std::min(remaining, readinessInterval);
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(remaining.count())) <= 0) {
            continue;
        }
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) {
            drain(out[0], result.standardOutput, outOpen);
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            drain(err[0], result.standardError, errOpen);
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace tarvello::testing
