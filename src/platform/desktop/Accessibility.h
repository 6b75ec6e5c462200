#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXError.h"
#include "platform/desktop/AXEventSubscription.h"
#include "platform/desktop/AXObserver.h"
#include "platform/desktop/AXValue.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The accessibility client: reads and writes other processes' user-interface elements. Every
// call may block for up to the element's messaging timeout, so none belongs on the main thread
// unless its caller accepts that wait.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isProcessTrusted() = 0;
    // With `prompt` set and the process untrusted, the user is asked to grant trust.
    virtual bool isProcessTrustedWithPrompt(bool prompt) = 0;
    // The trust test that can tell "no answer yet" from "no": none while the desktop's
    // accessibility service has never answered in time (it is starting, or the machine is too
    // busy), which both tests above count as untrusted. With `prompt`, only a "no" asks the user.
    virtual std::optional<bool> processTrust(bool prompt) {
        return isProcessTrustedWithPrompt(prompt);
    }
    // The desktop has no accessibility service at all, so no grant can help until one runs.
    virtual bool isServiceMissing() { return false; }

    virtual AXElement applicationElement(int processIdentifier) = 0;
    // The element that stands for the whole desktop; its hit test looks across applications.
    virtual AXElement systemWideElement() = 0;

    virtual AXAttributeResult copyAttributeValue(const AXElement& element,
                                                 std::string_view attribute) = 0;
    // One request for every attribute, at the cost of one call; options 0, so an attribute that
    // fails gives an error slot instead of ending the request.
    virtual AXMultipleAttributeResult
    copyMultipleAttributeValues(const AXElement& element,
                                const std::vector<std::string_view>& attributes) = 0;
    virtual AXSettableResult isAttributeSettable(const AXElement& element,
                                                 std::string_view attribute) = 0;
    virtual AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                                      const AXValue& value) = 0;
    virtual AXError performAction(const AXElement& element, std::string_view action) = 0;
    // The actions the element offers; an error leaves the list empty.
    virtual AXActionNamesResult copyActionNames(const AXElement& element) = 0;

    // The deepest element of the application at a point in global top-left coordinates; on the
    // system-wide element, of whichever application's window is frontmost there.
    virtual AXElementResult elementAtPosition(const AXElement& application, float x, float y) = 0;

    // The window-server number of the window that holds the element.
    virtual AXWindowNumberResult windowNumber(const AXElement& element) = 0;

    virtual AXObserverCreation createObserver(int processIdentifier,
                                              AXObserverCallback callback) = 0;
    // Applications tell the changes of their controls (the kinds of `AXEventKind`) only while
    // someone listens, at a cost to them and to this program for each change: observers hear
    // them while a subscription of their kind is held for the process (0: every process). A
    // desktop whose applications always tell gives an empty one.
    virtual AXEventSubscription subscribeToEvents(int processIdentifier, AXEventKinds kinds) {
        (void)processIdentifier;
        (void)kinds;
        return {};
    }

    // Bounds every later call made through this handle (and its copies); 0 restores the default.
    AXError setMessagingTimeout(const AXElement& element, double seconds);

    // The accessibility client of the installed desktop.
    static Accessibility& current();
};

} // namespace tarvello::platform
