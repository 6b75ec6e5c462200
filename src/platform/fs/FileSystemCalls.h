#pragma once

#include <cstdint>

namespace tarvello::platform {

// How many times this thread has entered the file system through the file layer: status reads,
// folder listings, link reads and the working folder. Per thread, so a test counts its own calls
// while background work goes on.
std::uint64_t fileSystemCallCount();

namespace detail {
void countFileSystemCall();
} // namespace detail

} // namespace tarvello::platform
