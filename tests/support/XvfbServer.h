#pragma once

#include "support/RealWaits.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvello::testing {

// An X server without a monitor, with these screens ("1920x1080x24"), on the first free display
// number. It is stopped by its process id when the test ends, also after a failed assertion.
class XvfbServer final {
public:
    explicit XvfbServer(const std::vector<std::string>& screens) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        std::vector<std::string> arguments{"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                           "-nolisten", "tcp",        "-br"};
        for (std::size_t index = 0; index < screens.size(); ++index) {
            arguments.insert(arguments.end(), {"-screen", std::to_string(index), screens[index]});
        }
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        bool spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned) {
            display_ = readDisplayNumber(ready[0]);
        }
        close(ready[0]);
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":<n>" once the server accepts clients.
    const std::optional<std::string>& display() const { return display_; }

private:
    // The server writes its number once it listens, or closes the pipe when it fails; a loaded
    // machine may take long for either, so the deadline only bounds a server that hangs.
    static std::optional<std::string> readDisplayNumber(int fd) {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + realWaitDeadline;
        while (text.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) {
                continue;
            }
            char buffer[32];
            auto count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                return std::nullopt;
            }
            text.append(buffer, std::size_t(count));
        }
        auto end = text.find('\n');
        return end == std::string::npos ? std::nullopt : std::optional(":" + text.substr(0, end));
    }

    pid_t pid_ = -1;
    std::optional<std::string> display_;
};

} // namespace tarvello::testing
