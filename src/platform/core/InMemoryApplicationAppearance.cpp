#include "platform/core/InMemoryApplicationAppearance.h"

#include "platform/core/NotificationCenter.h"

namespace tarvello::platform {

InMemoryApplicationAppearance::InMemoryApplicationAppearance(Appearance systemAppearance)
    : system_(systemAppearance) {}

Appearance InMemoryApplicationAppearance::effectiveAppearance() const {
    std::lock_guard lock(mutex_);
    return forced_.value_or(system_);
}

bool InMemoryApplicationAppearance::canProvide(Appearance appearance) const {
    std::lock_guard lock(mutex_);
    return appearance == Appearance::dark ? darkProvidable_ : lightProvidable_;
}

void InMemoryApplicationAppearance::setForcedAppearance(std::optional<Appearance> appearance) {
    auto before = effectiveAppearance();
    {
        std::lock_guard lock(mutex_);
        forced_ = appearance;
        assignments_.push_back({"application", appearance});
        for (auto& window : windows_) {
            window.appearance = appearance;
            assignments_.push_back({window.name, appearance});
        }
    }
    postIfChanged(before);
}

std::optional<Appearance> InMemoryApplicationAppearance::forcedAppearance() const {
    std::lock_guard lock(mutex_);
    return forced_;
}

void InMemoryApplicationAppearance::setSystemAppearance(Appearance appearance) {
    auto before = effectiveAppearance();
    {
        std::lock_guard lock(mutex_);
        system_ = appearance;
    }
    postIfChanged(before);
}

void InMemoryApplicationAppearance::setProvidable(Appearance appearance, bool providable) {
    std::lock_guard lock(mutex_);
    (appearance == Appearance::dark ? darkProvidable_ : lightProvidable_) = providable;
}

void InMemoryApplicationAppearance::addWindow(std::string name) {
    std::lock_guard lock(mutex_);
    // Nothing is set on a new window: it inherits the application's appearance.
    windows_.push_back({std::move(name), std::nullopt});
}

std::optional<Appearance>
InMemoryApplicationAppearance::windowAppearance(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& window : windows_) {
        if (window.name == name) {
            return window.appearance;
        }
    }
    return std::nullopt;
}

std::vector<InMemoryApplicationAppearance::Assignment>
InMemoryApplicationAppearance::assignments() const {
    std::lock_guard lock(mutex_);
    return assignments_;
}

void InMemoryApplicationAppearance::postIfChanged(Appearance before) {
    auto after = effectiveAppearance();
    if (after != before) {
        NotificationCenter::defaultCenter().post(effectiveAppearanceDidChangeNotification, this,
                                                 {{appearanceKey, after}});
    }
}

} // namespace tarvello::platform
