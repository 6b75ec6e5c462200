#pragma once

class QApplication;

namespace tarvello::platform {

// The running QApplication, or a new one that lives until the process exits. Without a
// QT_QPA_PLATFORM in the environment it uses the offscreen platform, so tests and tools can
// build and paint widgets without a display.
QApplication& ensureApplication();

} // namespace tarvello::platform
