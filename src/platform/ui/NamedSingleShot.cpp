#include "platform/ui/NamedSingleShot.h"

namespace tarvello::platform {

namespace {

std::function<void(const std::type_info*)>& singleShotObserver() {
    static std::function<void(const std::type_info*)> observer;
    return observer;
}

} // namespace

void setSingleShotObserver(std::function<void(const std::type_info*)> observer) {
    singleShotObserver() = std::move(observer);
}

void observeSingleShot(const std::type_info* functor) {
    if (const auto& observer = singleShotObserver()) {
        observer(functor);
    }
}

} // namespace tarvello::platform
