#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/WindowCommandEnhancedAccessibility.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarvello {

// The window-command layer of scroll mode: entering and leaving it (with the lease on
// "AXEnhancedUserInterface" for the applications that need it off meanwhile), and the commands
// that move, resize, tile, minimise, zoom, close and capture the focused window. The entries
// run on the main thread and return at once; every accessibility request runs on the serial
// window-command queue, so one layer's enter, commands and leave run in the order given.
class WindowCommandController final : public KeyboardLayerServices::WindowLayer,
                                      public std::enable_shared_from_this<WindowCommandController> {
public:
    // Frames in screen space.
    struct RestoreMemory {
        platform::ScreenRect savedFrame;
        platform::ScreenRect lastAppliedFrame;
    };
    static constexpr std::size_t restoreMemoryLimit = 512;
    static constexpr double messagingTimeout = 1.0;

    static WindowCommandController& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<WindowCommandController>& serviceSlot();
    static const platform::DispatchQueue& queue();

    void prepareScrollModeActivation(std::int32_t processIdentifier,
                                     std::function<void(bool clean)> completion) override;
    void enterWindowLayer(std::int32_t processIdentifier, std::uint64_t layerGeneration,
                          WindowCommandSessionTokenPtr token, bool disablesEnhancedInterface,
                          std::function<void(bool prepared)> completion) override;
    void leaveWindowLayer(std::uint64_t layerGeneration, WindowCommandSessionTokenPtr token,
                          std::function<void(bool restored)> completion) override;
    void performCommand(WindowCommand command, std::int32_t processIdentifier,
                        std::uint64_t scrollGeneration, std::uint64_t layerGeneration,
                        WindowCommandSessionTokenPtr token) override;

    WindowCommandEnhancedAccessibilityRecoveryStore& recoveryStore() { return recoveryStore_; }
    // Window-command queue only (tests read it while the queue is idle).
    std::optional<RestoreMemory> restoreMemory(std::uint32_t windowNumber) const;

private:
    using RecoveryKey = WindowCommandEnhancedAccessibilityRecoveryKey;
    struct Command {
        WindowCommand command;
        std::int32_t processIdentifier;
        std::uint64_t scrollGeneration;
        std::uint64_t layerGeneration;
        WindowCommandSessionTokenPtr token;
    };

    // Window-command queue.
    void recoverStoredLeases(std::int32_t processIdentifier);
    void enter(std::int32_t processIdentifier, std::uint64_t generation,
               const WindowCommandSessionTokenPtr& token, bool disablesEnhancedInterface,
               const std::function<void(bool)>& completion);
    bool leave(std::uint64_t generation, const WindowCommandSessionTokenPtr& token);
    void scheduleRestoreRetry(const RecoveryKey& key, int attemptsLeft);
    void retryRestore(const RecoveryKey& key, int attemptsLeft);
    void executeCommand(const Command& command);
    void pressWindowButton(const platform::AXElement& window, const char* button);
    void captureAndRevealScreenshot(const platform::AXElement& window,
                                    std::int32_t processIdentifier);
    void restorePreviousFrame(const platform::AXElement& window, const Command& command);
    std::optional<platform::DesktopRect> applyFrameCommand(WindowCommand command,
                                                           const platform::AXElement& window);
    void rememberFrameForRestore(const platform::AXElement& window,
                                 const platform::ScreenRect& previous,
                                 const platform::ScreenRect& applied);

    // Runs on the queue with this controller, when it still exists.
    void onQueue(std::function<void(WindowCommandController&)> work, double delay = 0);

    WindowCommandEnhancedAccessibilityRecoveryStore recoveryStore_;
    std::map<std::uint32_t, RestoreMemory> restoreMemory_;
};

} // namespace tarvello
