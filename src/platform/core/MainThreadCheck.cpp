#include "platform/core/MainThreadCheck.h"

#include "platform/core/DispatchQueue.h"

#include <cstdio>
#include <cstdlib>

namespace tarvello::platform {

void checkMainThread(const char* function) {
    if (!MainQueue::isMainThread()) {
        std::fprintf(stderr, "%s runs off the main thread\n", function);
        std::abort();
    }
}

} // namespace tarvello::platform
