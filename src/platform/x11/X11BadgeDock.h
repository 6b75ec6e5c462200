#pragma once

#include "platform/desktop/Accessibility.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

class RunningApplication;
class X11DesktopState;
class X11Observer;

// The Dock the badge reads look for, on a desktop that has none: an application element of
// its own process identifier with one list, whose items are the running applications that
// have a desktop entry ("AXApplicationDockItem", "AXURL" the desktop file, "AXStatusLabel"
// the application's badge). Calls on any other process go to the desktop's accessibility.
// Nothing else sees this process: the workspace lists no Dock.
class X11BadgeDock final : public Accessibility {
public:
    // Above every process identifier Linux hands out, below the stand-ins for applications
    // whose windows name no process.
    static constexpr int processIdentifier = 0x3FFFFFFF;

    // The label of an application by its desktop file id; any thread.
    using Labels = std::function<std::optional<std::string>(const std::string& desktopId)>;

    // Whether a process's windows ask for attention; any thread. Without a label of its own
    // such an application shows the attention mark.
    using Attention = std::function<bool(int processIdentifier)>;

    X11BadgeDock(Accessibility& others, std::shared_ptr<X11DesktopState> state, Labels labels,
                 Attention attention);

    // Main thread: the labels of these applications changed ("AXValueChanged" on their items).
    void labelsChanged(const std::vector<std::string>& desktopIds);
    // Main thread: these processes began or stopped asking for attention.
    void attentionChanged(const std::vector<std::int32_t>& processIdentifiers);

    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt(bool prompt) override;
    std::optional<bool> processTrust(bool prompt) override;
    bool isServiceMissing() override { return others_.isServiceMissing(); }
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
    AXEventSubscription subscribeToEvents(int processIdentifier, AXEventKinds kinds) override {
        return others_.subscribeToEvents(processIdentifier, kinds);
    }

private:
    static bool isOwn(const AXElement& element) {
        return element.processIdentifier() == processIdentifier;
    }
    AXAttributeResult read(std::uint64_t token, std::string_view attribute) const;
    bool exists(std::uint64_t token) const;
    void tellItemsChanged(const std::function<bool(const RunningApplication&)>& changed);

    Accessibility& others_;
    std::shared_ptr<X11DesktopState> state_;
    Labels labels_;
    Attention attention_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<X11Observer>> observers_;
};

} // namespace tarvello::platform
