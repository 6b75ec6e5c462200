#include "docklauncher/DockLauncherClickInterceptSnapshot.h"

namespace tarvello {

std::vector<std::int64_t> normalizedDockWindowNumbers(std::vector<std::int64_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool sharesDockWindow(const WindowNumbersUnderPointer& underPointer,
                      const std::vector<std::int64_t>& dockWindowNumbers) {
    if (underPointer.empty()) {
        return true;
    }
    for (std::uint8_t i = 0; i < underPointer.count; ++i) {
        if (std::binary_search(dockWindowNumbers.begin(), dockWindowNumbers.end(),
                               underPointer.values[i])) {
            return true;
        }
    }
    return false;
}

} // namespace tarvello
