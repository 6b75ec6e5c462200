#pragma once

#include "platform/desktop/Accessibility.h"
#include "platform/x11/X11AtSpiElements.h"
#include "platform/x11/X11AtSpiLink.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tarvello::platform {

class AtSpiBus;
class X11Accessibility;
class X11AtSpiEventInterest;
class X11AtSpiEvents;
class X11DesktopState;
struct AtSpiNode;

// Other applications' controls on the X11 desktop: applications and their windows come from
// the window half (so tracking works without the accessibility bus), everything inside a
// window from the accessibility bus (AT-SPI2): element trees, the focused element, menu bars,
// actions, values and hit tests. A window's accessible frame is found by process and extents,
// else by title. Every read is bounded by the element's messaging timeout; an application that
// does not answer in time answers "cannot complete".
class X11AtSpiAccessibility final : public Accessibility {
public:
    struct Options {
        std::string sessionBusAddress{}; // empty: the user's session bus
        double defaultTimeout = 1.0;
    };

    X11AtSpiAccessibility(X11Accessibility& windows, std::shared_ptr<X11DesktopState> state,
                          Options options);
    ~X11AtSpiAccessibility() override;

    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt(bool prompt) override;
    std::optional<bool> processTrust(bool prompt) override;
    bool isServiceMissing() override { return link_.hasNoBus(); }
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

    // The accessibility bus, connected on first use; null while none answers.
    std::shared_ptr<AtSpiBus> bus();
    // Connects to the bus and reads whether it is trusted on a thread of its own, so that the
    // program's first question on the main thread finds the answer.
    void connectInBackground();

private:
    class Reader;

    AXAttributeResult readObject(Reader& reader, const AXElement& element,
                                 const X11AtSpiElements::Entry& entry, std::string_view attribute);
    AXAttributeResult readMenu(Reader& reader, const AXElement& element,
                               const X11AtSpiElements::Entry& entry, std::string_view attribute);
    AXAttributeResult readValue(Reader& reader, const X11AtSpiElements::Entry& entry,
                                const AtSpiNode& node, std::string_view role);
    AXError writeObject(Reader& reader, const AXElement& element,
                        const X11AtSpiElements::Entry& entry, std::string_view attribute,
                        const AXValue& value);
    bool isActiveWindow(int processIdentifier, std::uint64_t window) const;
    std::optional<AtSpiReference> keptFocus(Reader& reader, int processIdentifier,
                                            std::uint32_t window);
    AXError act(Reader& reader, const AXElement& element, const X11AtSpiElements::Entry& entry,
                std::string_view action);

    X11Accessibility& windows_;
    std::shared_ptr<X11DesktopState> state_;
    Options options_;
    X11AtSpiElements elements_;
    std::shared_ptr<X11AtSpiEventInterest> interest_;
    std::unique_ptr<X11AtSpiEvents> events_; // made by the link's first connection
    // The object last found focused in each window, by process and window.
    std::mutex focusMutex_;
    std::map<std::pair<int, std::uint32_t>, AtSpiReference> lastFocused_;
    X11AtSpiLink link_; // ends first: its thread makes the events
};

} // namespace tarvello::platform
