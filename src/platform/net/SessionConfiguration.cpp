#include "platform/net/SessionConfiguration.h"

#include <mutex>
#include <utility>

namespace tarvello::platform {

namespace {

std::mutex factoryMutex;

SessionConfiguration::Factory& installedFactory() {
    static SessionConfiguration::Factory factory = [] { return SessionConfiguration{}; };
    return factory;
}

} // namespace

SessionConfiguration SessionConfiguration::defaultConfiguration() {
    Factory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = installedFactory();
    }
    return factory();
}

SessionConfiguration::Factory SessionConfiguration::exchangeDefaultFactory(Factory factory) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(installedFactory(), std::move(factory));
}

void SessionConfiguration::decorateDefaultFactory(
    std::function<SessionConfiguration(const Factory& previous)> decorator) {
    std::lock_guard lock(factoryMutex);
    auto& factory = installedFactory();
    factory = [previous = std::move(factory), decorator = std::move(decorator)] {
        return decorator(previous);
    };
}

} // namespace tarvello::platform
