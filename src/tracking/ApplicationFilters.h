#pragma once

#include "platform/desktop/RunningApplication.h"

namespace tarvello {

// A bundleless Wine process that owns windows: no bundle, no bundle identifier, named "wine",
// regular policy, run from a Wine installation's "lib/wine/x86_64-unix/wine".
bool isWineWindowOwnerProcess(const platform::RunningApplication& application);

// Whether a running process is a user application: its bundle passes the bundle filter with
// agents and core-services applications allowed, this program only while its settings window
// shows. Reads the bundle's information dictionary, never inside the user's Desktop, Documents or
// Downloads. Main thread.
bool shouldObserveApplication(const platform::RunningApplication& application);
// Whether a process belongs in the running-application set: observed applications and Wine
// window owners, never the Universal Control process.
bool shouldTrackApplication(const platform::RunningApplication& application);

} // namespace tarvello
