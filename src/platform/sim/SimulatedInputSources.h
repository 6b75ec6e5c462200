#pragma once

#include "platform/desktop/InputSources.h"
#include "platform/sim/InputSourcesSetup.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// The fixture key layouts: the US ANSI layout and a French AZERTY layout whose letters and
// digit row differ from it. Null for another name.
KeyboardLayoutPtr simulatedKeyboardLayout(std::string_view name);

// Keyboard input sources the test selects. A new desktop has the three standard sources, the
// US one selected. Selecting posts the change notification on the main thread (at once when
// selected there, else on the next main-queue turn), also when the same source is chosen again.
class SimulatedInputSources final : public InputSources {
public:
    static constexpr const char* usIdentifier = "keyboard.layout.US";
    static constexpr const char* frenchIdentifier = "keyboard.layout.French";
    // An input method that types with the US layout.
    static constexpr const char* inputMethodIdentifier = "keyboard.inputmethod.Pinyin";

    SimulatedInputSources();

    std::optional<std::string> currentInputSourceIdentifier() override;
    KeyboardLayoutPtr currentKeyboardLayout() override;
    std::optional<std::vector<std::string>> keyboardInputSourceIdentifiers() override;
    bool selectKeyboardInputSource(std::string_view identifier) override;
    NotificationCenter& notificationCenter() override { return *center_; }

    // Throws std::invalid_argument for a repeated identifier or an unknown layout name.
    void addInputSource(const InputSourceSetup& setup);
    // None selects nothing (no identifier, no layout). Throws for an unknown identifier.
    void selectInputSource(const std::optional<std::string>& identifier);
    // The user takes the source out of the installed ones; a selected one stays selected.
    void removeInputSource(const std::string& identifier);
    void apply(const InputSourcesSetup& setup);

private:
    mutable std::mutex mutex_;
    std::map<std::string, KeyboardLayoutPtr, std::less<>> sources_;
    std::optional<std::string> selected_;
    std::shared_ptr<NotificationCenter> center_ = std::make_shared<NotificationCenter>();
};

} // namespace tarvello::platform
