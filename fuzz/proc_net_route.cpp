// /proc/net/route: the interface of the default route.

#include "FuzzSupport.h"
#include "platform/linux/LinuxNetworkInterfaces.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = tarvello::fuzz::textOf(data, size);
    auto interface = parseDefaultRouteInterface(text);
    if (interface) {
        require(!interface->empty() && interface->find_first_of(" \t\n") == std::string::npos,
                "an interface is one word");
        require(text.find(*interface) != std::string_view::npos, "the interface is in the table");
    }
    return 0;
}
