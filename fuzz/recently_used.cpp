// The desktop's list of recently used files, which every program of the user may write.

#include "FuzzSupport.h"
#include "platform/linux/RecentlyUsedFiles.h"

#include <cmath>

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto files = parseRecentlyUsedFiles(tarvello::fuzz::textOf(data, size));
    for (const auto& file : files) {
        require(!file.path.empty() && file.path.front() == '/', "a recently used file is local");
        require(std::isfinite(file.lastUsed.secondsSinceReferenceDate), "its last use is a date");
    }
    auto dates = recentlyUsedDates(files);
    require(dates.size() <= files.size(), "one date per path at most");
    return 0;
}
