#include "workspace/core/RunModeMirror.h"

#include <mutex>

namespace tarvello {

namespace {

std::mutex& runModeMirrorLock() {
    static std::mutex lock;
    return lock;
}

std::uint8_t runModeMirror = 0;

} // namespace

std::uint8_t readRunModeMirror() {
    std::lock_guard lock(runModeMirrorLock());
    return runModeMirror;
}

void writeRunModeMirror(std::uint8_t runMode) {
    std::lock_guard lock(runModeMirrorLock());
    runModeMirror = runMode;
}

} // namespace tarvello
