// /proc/<pid>/stat: a process's name, CPU ticks, threads and resident pages.

#include "FuzzSupport.h"
#include "platform/linux/LinuxProcesses.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = tarvello::fuzz::textOf(data, size);
    if (auto stat = parseProcessStat(text)) {
        require(text.find("(" + stat->name + ")") != std::string_view::npos,
                "the name stands between parentheses in the line");
    }
    return 0;
}
