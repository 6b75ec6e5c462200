#pragma once

#include "platform/desktop/Accessibility.h"
#include "platform/x11/X11DesktopEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvello::platform {

class X11DesktopState;
class X11Observer;
class X11WindowActions;
struct X11ClientWindow;

// The window half of accessibility on the X11 desktop: every application's element, its
// windows and their title-bar buttons, answered from the window manager's hints ("AXWindows",
// "AXPosition", "AXSize", "AXMinimized", "AXMain", "AXFocused", "AXTitle", "AXRaise",
// "AXCloseButton" pressed, ...), so window tracking works with or without an accessibility
// bus. Reads answer from the last state read; writes and actions wait until the window
// manager did them. A window that is gone answers "invalid element".
class X11Accessibility final : public Accessibility {
public:
    X11Accessibility(std::shared_ptr<X11DesktopState> state,
                     std::shared_ptr<X11WindowActions> actions);

    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt(bool prompt) override;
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

    // Main thread: hands an accessibility event to the observers of its process.
    void deliver(const X11DesktopEvent& event);

    // Whether the element of this process and token is there now.
    bool exists(int processIdentifier, std::uint64_t token) const;

    // Elements another source hands out (the accessibility bus's objects): observers take
    // registrations on them, and their notifications also reach registrations on their window.
    struct ForeignElements {
        std::function<bool(int, std::uint64_t)> exists;
        std::function<std::uint64_t(std::uint64_t)> windowOf; // 0 while unknown
    };
    // Empty ones end them (their source is going away).
    void setForeignElements(ForeignElements elements);

private:
    AXError act(const AXElement& element, std::string_view attribute, const AXValue& value);

    std::shared_ptr<X11DesktopState> state_;
    std::shared_ptr<X11WindowActions> actions_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<X11Observer>> observers_;
    struct Foreign {
        std::mutex mutex;
        ForeignElements elements;
    };
    // Shared with the observers, which may outlive the source.
    std::shared_ptr<Foreign> foreign_ = std::make_shared<Foreign>();
};

} // namespace tarvello::platform
