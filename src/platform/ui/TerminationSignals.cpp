#include "platform/ui/TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

int signalPipe[2] = {-1, -1};

// Only a write is safe inside a signal handler; the event loop reads the byte.
void forwardSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

void ignoreSignal(int) {}

} // namespace

void surviveBrokenPipes() { std::signal(SIGPIPE, ignoreSignal); }

void quitOnTerminationSignals(QApplication& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte;
        [[maybe_unused]] auto readBytes = ::read(signalPipe[0], &byte, 1);
        // Leaves the event loop without asking the windows: quit() lets a window that refuses
        // to close (the first-run page, which quits on close instead) cancel it.
        QCoreApplication::exit(0);
    });
    std::signal(SIGINT, forwardSignal);
    std::signal(SIGTERM, forwardSignal);
}

} // namespace tarvello::platform
