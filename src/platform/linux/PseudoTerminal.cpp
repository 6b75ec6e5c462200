#include "platform/linux/PseudoTerminal.h"

#include <cerrno>
#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvello::platform {

std::optional<PseudoTerminalChild>
startInPseudoTerminal(const std::string& path, const std::vector<std::string>& arguments) {
    // Everything the child needs is made before the fork: only exec and _exit run after it.
    std::vector<std::string> storage = arguments;
    std::vector<char*> argv;
    for (auto& argument : storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int controller = -1;
    pid_t pid = forkpty(&controller, nullptr, nullptr, nullptr);
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return PseudoTerminalChild{pid, controller};
}

DescriptorRead readDescriptor(int fileDescriptor, char* buffer, std::size_t size) {
    auto count = read(fileDescriptor, buffer, size);
    if (count > 0) {
        return {DescriptorRead::Outcome::data, static_cast<std::size_t>(count)};
    }
    if (count == 0) {
        return {DescriptorRead::Outcome::ended};
    }
    return {errno == EINTR ? DescriptorRead::Outcome::interrupted
                           : DescriptorRead::Outcome::failed};
}

void closeDescriptor(int fileDescriptor) {
    close(fileDescriptor);
}

void signalProcess(std::int32_t processIdentifier, int signal) {
    // Never 0 or negative: those would reach a whole process group.
    if (processIdentifier > 0) {
        kill(processIdentifier, signal);
    }
}

ChildWait waitForChild(std::int32_t processIdentifier, bool blocking, int* status) {
    int raw = 0;
    auto result = waitpid(processIdentifier, &raw, blocking ? 0 : WNOHANG);
    if (result == processIdentifier) {
        if (status) {
            *status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
        }
        return ChildWait::reaped;
    }
    if (result == 0) {
        return ChildWait::running;
    }
    return errno == EINTR ? ChildWait::interrupted : ChildWait::gone;
}

void sleepMicroseconds(std::uint32_t microseconds) {
    usleep(microseconds);
}

} // namespace tarvello::platform
