#pragma once

#include <chrono>
#include <functional>

class QCoreApplication;

namespace tarvello::platform {

// How long a termination signal leaves the main thread to end the program in order. Past
// `lastWordsAfter` the deadline's own thread runs `lastWords` (say, write the settings) and the
// process ends with status 0 once they are said, or at `endAfter` whether they are or not. The
// process is gone within 2 s of the signal: the kernel's teardown of a large address space after
// `_exit` takes hundreds of milliseconds on a busy machine.
struct TerminationDeadline {
    std::chrono::milliseconds lastWordsAfter{1000};
    std::chrono::milliseconds endAfter{1400};
    std::function<void()> lastWords;
};

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write. The
// signal arms `deadline` itself, on a thread of its own: a main thread stuck in a long turn or a
// peer's endless answer, which would never see the event loop's request, does not keep the
// program alive.
void quitOnTerminationSignals(QCoreApplication& application, TerminationDeadline deadline = {});
// A peer that went away (the X server, a bus) makes a write fail with EPIPE instead of ending the
// process with SIGPIPE before it can say why. A handler, not SIG_IGN: programs it starts get the
// default back at exec.
void surviveBrokenPipes();

} // namespace tarvello::platform
