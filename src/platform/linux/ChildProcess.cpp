#include "platform/linux/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvello::platform {

namespace {

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

// Without a process descriptor (kernels before 5.3) the watch asks this often.
constexpr int fallbackPollMilliseconds = 10;

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::launch(const std::string& path,
                                                   const std::vector<std::string>& arguments,
                                                   Handlers handlers) {
    // The third pipe wakes the watch when the runner is done with the child.
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};
    int wake[2] = {-1, -1};
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0 ||
        pipe2(wake, O_CLOEXEC) != 0) {
        for (int descriptor : {output[0], output[1], error[0], error[1], wake[0], wake[1]}) {
            closeIfOpen(descriptor);
        }
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);

    std::vector<std::string> storage{path};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    close(error[1]);
    if (spawned != 0) {
        for (int descriptor : {output[0], error[0], wake[0], wake[1]}) {
            closeIfOpen(descriptor);
        }
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(pid, output[0], error[0], wake, std::move(handlers)));
}

ChildProcess::ChildProcess(std::int32_t processIdentifier, int standardOutput, int standardError,
                           const int wake[2], Handlers handlers)
    : processIdentifier_(processIdentifier), standardOutput_(standardOutput),
      standardError_(standardError), wakeRead_(wake[0]), wakeWrite_(wake[1]),
      handlers_(std::move(handlers)) {
    processDescriptor_ =
        static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(processIdentifier), 0));
    thread_ = std::thread([this] { watch(); });
}

ChildProcess::~ChildProcess() {
    char byte = 1;
    [[maybe_unused]] auto written = write(wakeWrite_, &byte, 1);
    thread_.join();
    collect();
    closeIfOpen(standardOutput_);
    closeIfOpen(standardError_);
    closeIfOpen(processDescriptor_);
    closeIfOpen(wakeRead_);
    closeIfOpen(wakeWrite_);
}

bool ChildProcess::isRunning() const {
    std::lock_guard lock(mutex_);
    return !collected_;
}

void ChildProcess::sendSignal(int signal) {
    std::lock_guard lock(mutex_);
    if (!collected_) {
        kill(processIdentifier_, signal);
    }
}

std::optional<std::int32_t> ChildProcess::collect() {
    std::lock_guard lock(mutex_);
    if (collected_) {
        return std::nullopt;
    }
    int status = 0;
    pid_t result = 0;
    do {
        result = waitpid(processIdentifier_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        return std::nullopt;
    }
    collected_ = true;
    if (result != processIdentifier_) {
        return std::nullopt;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
}

void ChildProcess::collectAndReport() {
    if (auto status = collect(); status && handlers_.terminated) {
        handlers_.terminated(*status);
    }
}

void ChildProcess::watch() {
    char buffer[16384];
    while (true) {
        pollfd descriptors[4];
        int count = 0;
        auto add = [&](int descriptor) {
            if (descriptor >= 0) {
                descriptors[count++] = {descriptor, POLLIN, 0};
            }
        };
        add(wakeRead_);
        add(standardOutput_);
        add(standardError_);
        bool running = isRunning();
        add(running ? processDescriptor_ : -1);
        if (standardOutput_ < 0 && standardError_ < 0 && !running) {
            return;
        }
        int timeout = running && processDescriptor_ < 0 ? fallbackPollMilliseconds : -1;
        if (poll(descriptors, static_cast<nfds_t>(count), timeout) < 0 && errno != EINTR) {
            return;
        }
        for (int index = 0; index < count; ++index) {
            auto& entry = descriptors[index];
            if (entry.revents == 0) {
                continue;
            }
            if (entry.fd == wakeRead_) {
                return;
            }
            if (entry.fd == processDescriptor_) {
                collectAndReport();
                continue;
            }
            auto got = read(entry.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            bool isOutput = entry.fd == standardOutput_;
            if (got <= 0) {
                closeIfOpen(isOutput ? standardOutput_ : standardError_);
                auto& ended =
                    isOutput ? handlers_.standardOutputEnded : handlers_.standardErrorEnded;
                if (ended) {
                    ended();
                }
            } else if (isOutput && handlers_.standardOutput) {
                handlers_.standardOutput(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
        }
        if (processDescriptor_ < 0 && isRunning()) {
            collectAndReport();
        }
    }
}

} // namespace tarvello::platform
