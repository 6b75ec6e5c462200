// /proc/pressure/memory: the "some" and "full" stall averages.

#include "FuzzSupport.h"
#include "platform/linux/LinuxMemoryInfo.h"

using namespace tarvello::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto pressure = parseMemoryPressure(tarvello::fuzz::textOf(data, size));
    // Nothing to compare with: the reader only must not fail on what it is given.
    (void)pressure;
    return 0;
}
