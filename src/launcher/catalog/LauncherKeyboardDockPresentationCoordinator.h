#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace tarvello {

// Lets a keyboard-triggered presentation wait for the Dock icon's position: each request gets a
// generation, and an answer carrying an older generation finds nothing to present. Main thread.
template <typename Intent>
struct LauncherKeyboardDockPresentationCoordinator {
    std::uint64_t generation = 0;
    std::optional<Intent> pendingIntent;

    static std::uint64_t advanced(std::uint64_t value) {
        return value == 0 || value == std::numeric_limits<std::uint64_t>::max() ? 1 : value + 1;
    }

    std::uint64_t begin(Intent intent) {
        generation = advanced(generation);
        pendingIntent = std::move(intent);
        return generation;
    }

    std::optional<Intent> takePendingIntent(std::uint64_t answerGeneration) {
        if (answerGeneration != generation || !pendingIntent) {
            return std::nullopt;
        }
        return std::exchange(pendingIntent, std::nullopt);
    }

    void cancel() {
        pendingIntent.reset();
        generation = advanced(generation);
    }
};

} // namespace tarvello
