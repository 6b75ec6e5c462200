#pragma once

class QApplication;

namespace tarvello::platform {

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write.
void quitOnTerminationSignals(QApplication& application);

} // namespace tarvello::platform
