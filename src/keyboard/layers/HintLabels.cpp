#include "keyboard/layers/HintLabels.h"

#include "keyboard/layers/HintGeometry.h"
#include "platform/desktop/Displays.h"

namespace tarvello {

const std::string& hintLabelAlphabet() {
    static const std::string alphabet = "asdfghjklqwertyuiopzxcvbnm";
    return alphabet;
}

std::vector<std::string> makeHintLabels(int count, const std::vector<char>& firstLetters) {
    std::vector<std::string> labels;
    if (count <= 0) {
        return labels;
    }
    for (char first : firstLetters) {
        for (char second : hintLabelAlphabet()) {
            if (static_cast<int>(labels.size()) == count) {
                return labels;
            }
            labels.push_back(std::string{first, second});
        }
    }
    return labels;
}

std::optional<std::string> hintApplicationKey(const platform::RunningApplication* application) {
    if (!application) {
        return std::nullopt;
    }
    auto state = application->state();
    if (state.bundleIdentifier && !state.bundleIdentifier->empty()) {
        return "bundle:" + *state.bundleIdentifier;
    }
    if (state.executablePath && !state.executablePath->empty()) {
        return "path:" + *state.executablePath;
    }
    if (state.bundlePath && !state.bundlePath->empty()) {
        return "path:" + *state.bundlePath;
    }
    return "pid:" + std::to_string(state.processIdentifier);
}

std::optional<double> primaryScreenHeight() {
    return primaryScreenHeight(platform::Displays::screens());
}

std::optional<double>
primaryScreenHeight(const std::vector<platform::DisplayDescription>& screens) {
    if (screens.empty()) {
        return std::nullopt;
    }
    for (const auto& screen : screens) {
        if (screen.frame.x == 0 && screen.frame.y == 0) {
            return screen.frame.maxY();
        }
    }
    return screens.front().frame.maxY();
}

platform::DesktopRect screensFrameAX(double primaryHeight) {
    auto screens = platform::Displays::screens();
    if (screens.empty()) {
        return infiniteDesktopRect();
    }
    auto united = screens.front().frame;
    for (const auto& screen : screens) {
        united = unionRect(united, screen.frame);
    }
    return platform::toDesktopSpace(united, primaryHeight);
}

} // namespace tarvello
