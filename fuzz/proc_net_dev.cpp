// /proc/net/dev: each interface's byte and packet counters.

#include "FuzzSupport.h"
#include "platform/linux/LinuxNetworkInterfaces.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = tarvello::fuzz::textOf(data, size);
    for (const auto& [name, counters] : parseInterfaceCounters(text)) {
        require(!name.empty() && name.find_first_of(" \t\n:") == std::string::npos,
                "an interface is one word");
        require(text.find(name) != std::string_view::npos, "the interface is in the table");
    }
    return 0;
}
