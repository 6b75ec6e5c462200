#pragma once

// Stops a debug build at a call from another thread into code that runs on the main thread only
// (the main queue: Qt's GUI thread in the program, the test scheduler's own thread in tests).
// Release builds check nothing and pay nothing.
#ifdef NDEBUG
#define TARVELLO_CHECK_MAIN_THREAD() static_cast<void>(0)
#else
#define TARVELLO_CHECK_MAIN_THREAD() ::tarvello::platform::checkMainThread(__func__)
#endif

namespace tarvello::platform {

// Logs "<function> runs off the main thread" to standard error and aborts when the caller is not
// on the main thread.
void checkMainThread(const char* function);

} // namespace tarvello::platform
