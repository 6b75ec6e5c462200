#include "support/ChildProcesses.h"
#include "support/ExecArguments.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace tarvello::testing {

namespace {

double secondsLeft(SteadyClock::time_point deadline) {
    return std::chrono::duration<double>(deadline - SteadyClock::now()).count();
}

} // namespace

// Waits for the descriptor to be readable, at most until the deadline.
bool readable(int descriptor, SteadyClock::time_point deadline) {
    for (;;) {
        auto left = secondsLeft(deadline);
        if (left <= 0) {
            return false;
        }
        pollfd entry{descriptor, POLLIN, 0};
        int ready = poll(&entry, 1, int(left * 1000) + 1);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// What a child writes to the descriptor up to its first newline, or up to its end.
std::optional<std::string> readLine(int descriptor, SteadyClock::time_point deadline) {
    std::string text;
    while (readable(descriptor, deadline)) {
        char buffer[256];
        auto count = read(descriptor, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        text.append(buffer, std::size_t(count));
        if (auto end = text.find('\n'); end != std::string::npos) {
            return text.substr(0, end);
        }
    }
    return text.empty() ? std::nullopt : std::optional(text);
}

// Waits for a child of ours to end and collects it: its status, or none once the deadline
// passes first.
std::optional<int> waitForEnd(int pid, SteadyClock::time_point deadline) {
    int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0) {
        return std::nullopt;
    }
    readable(descriptor, deadline);
    close(descriptor);
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid ? std::optional(status) : std::nullopt;
}

void stopProcess(int pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    if (!waitForEnd(pid, SteadyClock::now() + std::chrono::seconds(10))) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

std::optional<int> spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                              int outputDescriptor,
                              const std::map<std::string, std::string>& environment,
                              const std::string& log) {
    ExecArguments spawnArguments(program, arguments, environment);
    int logDescriptor = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int parent = getpid();
    int pid = fork();
    if (pid < 0) {
        if (logDescriptor >= 0) {
            close(logDescriptor);
        }
        return std::nullopt;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec from here on. A crashed test program
        // takes its desktop with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        // A process group of its own (within the test's session, so that it shares the processor
        // as before): whoever started the test runner may leave the runner's group orphaned,
        // and the kernel then wakes a stopped member of it with a hang-up, while a test holds an
        // accessibility registry or a calendar service still on purpose.
        setpgid(0, 0);
        int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(logDescriptor >= 0 ? logDescriptor : null, STDERR_FILENO);
        dup2(outputDescriptor >= 0 ? outputDescriptor : (logDescriptor >= 0 ? logDescriptor : null),
             STDOUT_FILENO);
        syscall(SYS_close_range, 3u, ~0u, 0u);
        execvpe(program.c_str(), spawnArguments.argv(), spawnArguments.envp());
        _exit(127);
    }
    if (logDescriptor >= 0) {
        close(logDescriptor);
    }
    return pid;
}

std::optional<char> processState(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), {});
    auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) {
        return std::nullopt;
    }
    return stat[nameEnd + 2];
}

} // namespace tarvello::testing
