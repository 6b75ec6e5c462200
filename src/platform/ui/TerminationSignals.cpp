#include "platform/ui/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <semaphore.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarvello::platform {

namespace {

int signalPipe[2] = {-1, -1};
// Posted by every termination signal; the deadline's thread waits on it. Never destroyed: the
// thread may still wait while the process ends.
sem_t deadlineArmed;

// Only async-signal-safe calls inside a signal handler: the event loop reads the byte, the
// deadline's thread wakes on the semaphore.
void forwardSignal(int) {
    int saved = errno;
    sem_post(&deadlineArmed);
    char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void ignoreSignal(int) {}

// Where the deadline's thread tells what it does: the standard error as a description of its own
// that never blocks. A reader that stopped reading (a terminal paused with ^S, a busy log
// collector, a parent that reads late) must not hold the end up.
int deadlineOutput = STDERR_FILENO;
bool deadlineOutputIsSocket = false;

void prepareDeadlineOutput() {
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0 || S_ISREG(status.st_mode)) {
        return;
    }
    deadlineOutputIsSocket = S_ISSOCK(status.st_mode);
    if (!deadlineOutputIsSocket) {
        // A pipe or a terminal opened anew: its flags are its own, not those the process shares
        // with its parent.
        int own =
            ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_APPEND | O_NOCTTY | O_CLOEXEC);
        deadlineOutput = own >= 0 ? own : STDERR_FILENO;
    }
}

void say(std::string_view text) {
    if (deadlineOutputIsSocket) {
        [[maybe_unused]] auto sent =
            ::send(STDERR_FILENO, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        return;
    }
    pollfd room{deadlineOutput, POLLOUT, 0};
    if (deadlineOutput == STDERR_FILENO && ::poll(&room, 1, 0) != 1) {
        return;
    }
    [[maybe_unused]] auto written = ::write(deadlineOutput, text.data(), text.size());
}

timespec monotonicAfter(const timespec& start, std::chrono::milliseconds delay) {
    auto nanoseconds = std::chrono::nanoseconds(delay).count() + start.tv_nsec;
    return {start.tv_sec + static_cast<time_t>(nanoseconds / 1'000'000'000),
            static_cast<long>(nanoseconds % 1'000'000'000)};
}

void sleepUntil(const timespec& moment) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) == EINTR) {
    }
}

// Runs `lastWords` on a thread of its own, so that words waiting for a lock the stuck main thread
// holds cannot hold the end up; answers whether they were said by `end`.
bool speakWithin(const std::function<void()>& lastWords, const timespec& end) {
    auto spoken = std::make_shared<sem_t>();
    sem_init(spoken.get(), 0, 0);
    std::thread([spoken, lastWords] {
        lastWords();
        sem_post(spoken.get());
    }).detach();
    int waited = 0;
    while ((waited = sem_clockwait(spoken.get(), CLOCK_MONOTONIC, &end)) != 0 && errno == EINTR) {
    }
    return waited == 0;
}

// Waits for the first signal, then for the main thread's ordered end; ends the process itself
// once that end has not come. What it touches lives as long as the process.
[[noreturn]] void watchDeadline(const TerminationDeadline& deadline) {
    while (sem_wait(&deadlineArmed) != 0) {
    }
    timespec signalled{};
    clock_gettime(CLOCK_MONOTONIC, &signalled);
    sleepUntil(monotonicAfter(signalled, deadline.lastWordsAfter));
    say("Tarvello: the program did not end in time after the termination signal: it ends now.\n");
    if (deadline.lastWords &&
        !speakWithin(deadline.lastWords, monotonicAfter(signalled, deadline.endAfter))) {
        say("Tarvello: the program ends without its last writes.\n");
    }
    _exit(0);
}

} // namespace

void surviveBrokenPipes() {
    std::signal(SIGPIPE, ignoreSignal);
}

void quitOnTerminationSignals(QCoreApplication& application, TerminationDeadline deadline) {
    // Never blocking: signals that pile up while the loop does not read must not hold up
    // whichever thread the handler interrupts.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, signalPipe) != 0 ||
        sem_init(&deadlineArmed, 0, 0) != 0) {
        return;
    }
    prepareDeadlineOutput();
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte;
        [[maybe_unused]] auto readBytes = ::read(signalPipe[0], &byte, 1);
        // Leaves the event loop without asking the windows: quit() lets a window that refuses
        // to close (the first-run page, which quits on close instead) cancel it.
        QCoreApplication::exit(0);
    });
    std::thread([deadline = std::move(deadline)] { watchDeadline(deadline); }).detach();
    std::signal(SIGINT, forwardSignal);
    std::signal(SIGTERM, forwardSignal);
}

} // namespace tarvello::platform
