#pragma once

#include "platform/desktop/Accessibility.h"
#include "platform/sim/SimulatedWorld.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// Accessibility over the simulated world. Every call that reaches an application costs that
// application's latency in virtual time; a call whose latency exceeds the element's messaging
// timeout costs the timeout and answers "cannot complete".
class SimulatedAccessibility final : public Accessibility {
public:
    explicit SimulatedAccessibility(std::shared_ptr<SimulatedWorld> world)
        : world_(std::move(world)) {}

    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt(bool prompt) override;
    std::optional<bool> processTrust(bool prompt) override;
    bool isServiceMissing() override;
    AXElement applicationElement(int processIdentifier) override;
    AXElement systemWideElement() override;
    AXAttributeResult copyAttributeValue(const AXElement& element,
                                         std::string_view attribute) override;
    AXMultipleAttributeResult
    copyMultipleAttributeValues(const AXElement& element,
                                const std::vector<std::string_view>& attributes) override;
    AXSettableResult isAttributeSettable(const AXElement& element,
                                         std::string_view attribute) override;
    AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                              const AXValue& value) override;
    AXError performAction(const AXElement& element, std::string_view action) override;
    AXActionNamesResult copyActionNames(const AXElement& element) override;
    AXElementResult elementAtPosition(const AXElement& application, float x, float y) override;
    AXWindowNumberResult windowNumber(const AXElement& element) override;
    AXObserverCreation createObserver(int processIdentifier, AXObserverCallback callback) override;
    AXEventSubscription subscribeToEvents(int processIdentifier, AXEventKinds kinds) override;
    // The event subscriptions held now: the process and kinds of each, in the order taken.
    std::vector<std::pair<int, AXEventKinds>> heldEventSubscriptions() const;

    // Records the call, then answers the error that ends it early (no trust, no element, a
    // timeout) or none once the call's time has passed.
    static std::optional<AXError> admit(SimulatedWorld& world, const AXElement& element,
                                        const char* operation, std::string_view name,
                                        std::optional<AXValue> value = std::nullopt);

    // The system-wide element's token: no node of the world carries it.
    static constexpr std::uint64_t systemWideToken = ~std::uint64_t{0};

private:
    AXElementResult systemWideElementAtPosition(const AXElement& systemWide, DesktopPoint point);

    std::shared_ptr<SimulatedWorld> world_;
    struct EventInterest {
        std::mutex mutex;
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::pair<int, AXEventKinds>> held;
    };
    std::shared_ptr<EventInterest> interest_ = std::make_shared<EventInterest>();
};

} // namespace tarvello::platform
