// /proc/stat: CPU times and the boot time.

#include "FuzzSupport.h"
#include "platform/linux/LinuxKernelStatistics.h"

#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

std::string line(const std::string& label, const LinuxCPUTimes& times) {
    std::string text = label;
    for (auto value : {times.user, times.nice, times.system, times.idle, times.iowait, times.irq,
                       times.softirq, times.steal}) {
        text += " " + std::to_string(value);
    }
    return text + "\n";
}

// The statistics written back in the kernel's own form.
std::string rendered(const LinuxKernelStatistics& statistics) {
    std::string text;
    if (statistics.total) {
        text += line("cpu", *statistics.total);
    }
    for (std::size_t index = 0; index < statistics.cores.size(); ++index) {
        text +=
            line("cpu" + std::to_string(statistics.coreNumbers[index]), statistics.cores[index]);
    }
    if (statistics.bootTime) {
        text += "btime " + std::to_string(*statistics.bootTime) + "\n";
    }
    return text;
}

bool same(const LinuxKernelStatistics& a, const LinuxKernelStatistics& b) {
    return a.total == b.total && a.cores == b.cores && a.coreNumbers == b.coreNumbers &&
           a.bootTime == b.bootTime;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto statistics = parseKernelStatistics(tarvello::fuzz::textOf(data, size));
    require(statistics.cores.size() == statistics.coreNumbers.size(), "a number for every core");
    require(!statistics.bootTime || *statistics.bootTime >= 0, "the boot time is not negative");
    require(same(parseKernelStatistics(rendered(statistics)), statistics),
            "the statistics read back from their own form");
    return 0;
}
