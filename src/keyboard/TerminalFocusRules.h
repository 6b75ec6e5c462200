#pragma once

#include <optional>
#include <string_view>

namespace tarvello {

// A terminal application whose text area may pass keys straight to a shell. Without a shell
// description the text area is a shell unless its value can be set (then it is an ordinary
// text view); with one, only a text area described that way is examined at all.
struct TerminalFocusRule {
    std::string_view bundleIdentifier;
    std::optional<std::string_view> shellDescription;
};

inline constexpr TerminalFocusRule terminalFocusRules[] = {
    {"com.apple.Terminal", std::nullopt},
    {"com.googlecode.iterm2", "shell"},
};

inline const TerminalFocusRule* terminalFocusRule(std::string_view bundleIdentifier) {
    for (const auto& rule : terminalFocusRules) {
        if (rule.bundleIdentifier == bundleIdentifier) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace tarvello
