#pragma once

#include "platform/desktop/AXObserver.h"
#include "platform/sim/SimulatedWorld.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::platform {

// An observer of one simulated process. Its registrations live under the world's lock; a
// notification reaches the callback on the main queue only if, when the block runs, the
// observer still exists, its source is installed and the registration is still there.
class SimulatedObserver final : public AXObserver,
                                public std::enable_shared_from_this<SimulatedObserver> {
public:
    struct Registration {
        std::uint64_t element = 0;
        std::string notification;
        void* refcon = nullptr;
    };

    SimulatedObserver(std::shared_ptr<SimulatedWorld> world, int processIdentifier,
                      AXObserverCallback callback);

    int processIdentifier() const override { return processIdentifier_; }
    AXError addNotification(const AXElement& element, const std::string& notification,
                            void* refcon) override;
    AXError removeNotification(const AXElement& element, const std::string& notification) override;
    void addRunLoopSourceToMainRunLoop() override;
    void removeRunLoopSourceFromMainRunLoop() override;
    bool isRunLoopSourceInstalled() const override;

    // Collects, under the world's lock, a delivery for every registration that covers the
    // element: the element itself or one of its ancestors.
    static void collectDeliveries(SimulatedWorld& world, std::uint64_t token,
                                  const std::string& notification, SimulatedEffects& effects);
    void deliver(std::uint64_t registeredElement, const AXElement& element,
                 const std::string& notification, void* refcon);

    std::vector<Registration> registrationsLocked() const { return registrations_; }

private:
    std::shared_ptr<SimulatedWorld> world_;
    const int processIdentifier_;
    const AXObserverCallback callback_;
    std::vector<Registration> registrations_;
    std::atomic<bool> sourceInstalled_ = false;
};

} // namespace tarvello::platform
