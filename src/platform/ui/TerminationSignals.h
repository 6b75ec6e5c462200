#pragma once

class QApplication;

namespace tarvello::platform {

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write.
void quitOnTerminationSignals(QApplication& application);
// A peer that went away (the X server, a bus) makes a write fail with EPIPE instead of ending the
// process with SIGPIPE before it can say why. A handler, not SIG_IGN: programs it starts get the
// default back at exec.
void surviveBrokenPipes();

} // namespace tarvello::platform
