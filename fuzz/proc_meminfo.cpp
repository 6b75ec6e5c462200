// /proc/meminfo: named figures in kilobytes or plain counts.

#include "FuzzSupport.h"
#include "platform/linux/LinuxMemoryInfo.h"

#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto info = parseMemoryInfo(tarvello::fuzz::textOf(data, size));
    std::string rendered;
    for (const auto& [name, value] : info.values) {
        require(!name.empty() && name.find(':') == std::string::npos, "names are clean");
        require(info.value(name) == value, "a figure is found by its name");
        rendered += name + ": " + std::to_string(value) + "\n";
    }
    require(parseMemoryInfo(rendered).values == info.values,
            "the figures read back from their own form");
    return 0;
}
