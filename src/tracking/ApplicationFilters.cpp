#include "tracking/ApplicationFilters.h"

#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

namespace {

std::string trimmed(const std::optional<std::string>& text) {
    return text ? platform::trimmingWhitespaceAndNewlines(*text) : std::string();
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return text;
}

} // namespace

bool isWineWindowOwnerProcess(const platform::RunningApplication& application) {
    static const std::string wineExecutableSuffix = "/lib/wine/x86_64-unix/wine";
    auto state = application.state();
    if (!trimmed(state.bundlePath).empty() || !trimmed(state.bundleIdentifier).empty() ||
        lowercased(trimmed(state.localizedName)) != "wine" ||
        state.activationPolicy != platform::ActivationPolicy::regular) {
        return false;
    }
    auto executable = trimmed(state.executablePath);
    if (executable.empty() || executable.front() != '/') {
        return false;
    }
    auto path = lowercased(platform::standardizedPath(executable));
    return path.size() >= wineExecutableSuffix.size() &&
           path.compare(path.size() - wineExecutableSuffix.size(), wineExecutableSuffix.size(),
                        wineExecutableSuffix) == 0;
}

} // namespace tarvello
