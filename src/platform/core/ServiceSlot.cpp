#include "platform/core/ServiceSlot.h"

#include <vector>

namespace tarvello::platform {

namespace {

struct Remembered {
    std::mutex mutex;
    std::vector<std::function<void()>> releases;
};

Remembered& remembered() {
    static auto* instance = new Remembered; // outlives every slot's static
    return *instance;
}

} // namespace

void ServiceSlots::remember(std::function<void()> release) {
    auto& all = remembered();
    std::lock_guard lock(all.mutex);
    all.releases.push_back(std::move(release));
}

void ServiceSlots::releaseAll() {
    auto& all = remembered();
    while (true) {
        std::function<void()> release;
        {
            std::lock_guard lock(all.mutex);
            if (all.releases.empty()) {
                return;
            }
            release = std::move(all.releases.back());
            all.releases.pop_back();
        }
        release();
    }
}

} // namespace tarvello::platform
