#pragma once

#include "platform/desktop/AXObserver.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::platform {

// An observer of one process on the X11 desktop. A registration on an element also covers the
// elements below it: on the application, its windows and their buttons. Notifications reach
// the callback on the main queue while the source is installed.
class X11Observer final : public AXObserver {
public:
    // `exists` tells whether an element (process, token) is there to register on.
    X11Observer(int processIdentifier, AXObserverCallback callback,
                std::function<bool(int, std::uint64_t)> exists);

    int processIdentifier() const override { return processIdentifier_; }
    AXError addNotification(const AXElement& element, const std::string& notification,
                            void* refcon) override;
    AXError removeNotification(const AXElement& element, const std::string& notification) override;
    void addRunLoopSourceToMainRunLoop() override;
    void removeRunLoopSourceFromMainRunLoop() override;
    bool isRunLoopSourceInstalled() const override;

    // Main thread: calls back for each registration that covers one of `chain` (the element
    // first, then its ancestors).
    void deliver(const AXElement& element, const std::vector<std::uint64_t>& chain,
                 const std::string& notification);

private:
    struct Registration {
        std::uint64_t token = 0;
        std::string notification;
        void* refcon = nullptr;
    };

    const int processIdentifier_;
    const AXObserverCallback callback_;
    const std::function<bool(int, std::uint64_t)> exists_;
    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
    bool sourceInstalled_ = false;
};

} // namespace tarvello::platform
