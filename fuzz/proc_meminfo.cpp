// /proc/meminfo: named figures in kilobytes or plain counts.

#include "FuzzSupport.h"
#include "platform/linux/LinuxMemoryInfo.h"

#include <algorithm>
#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto info = parseMemoryInfo(tarvello::fuzz::textOf(data, size));
    std::string rendered;
    for (const auto& [name, value] : info.values) {
        require(!name.empty() && name.find(':') == std::string::npos, "names are clean");
        // A name given twice is read as its first figure.
        const auto first =
            std::find_if(info.values.begin(), info.values.end(),
                         [key = name](const auto& entry) { return entry.first == key; });
        require(info.value(name) == first->second, "a figure is found by its name");
        rendered += name + ": " + std::to_string(value) + "\n";
    }
    require(parseMemoryInfo(rendered).values == info.values,
            "the figures read back from their own form");
    return 0;
}
