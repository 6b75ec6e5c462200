#include "platform/fs/FileSystemCalls.h"

namespace tarvello::platform {

namespace {
thread_local std::uint64_t callCount = 0;
} // namespace

std::uint64_t fileSystemCallCount() {
    return callCount;
}

void detail::countFileSystemCall() {
    ++callCount;
}

} // namespace tarvello::platform
