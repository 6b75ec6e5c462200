// /proc/<pid>/fdinfo/<fd> of a graphics client: its device, client number and engine times.

#include "FuzzSupport.h"
#include "platform/linux/LinuxDRMClients.h"

using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = tarvello::fuzz::textOf(data, size);
    if (auto client = tarvello::platform::parseDRMFileDescriptorInfo(text)) {
        require(text.find("drm-client-id") != std::string_view::npos,
                "a client is read only from a text that names one");
    }
    return 0;
}
