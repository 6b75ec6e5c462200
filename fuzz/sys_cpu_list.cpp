// The kernel's CPU list form ("0-3,8,10-11") of /sys/devices/cpu_core/cpus and the like.

#include "FuzzSupport.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cpus = parseCPUList(tarvello::fuzz::textOf(data, size));
    if (!cpus) {
        return 0;
    }
    std::string rendered;
    for (auto cpu : *cpus) {
        require(cpu >= 0 && cpu <= 65535, "CPU numbers stay in range");
        rendered += (rendered.empty() ? "" : ",") + std::to_string(cpu);
    }
    require(parseCPUList(rendered) == cpus, "the list reads back from its own form");
    return 0;
}
