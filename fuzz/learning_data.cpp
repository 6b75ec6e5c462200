// What the Launcher learned, as an export archive carries it.

#include "FuzzSupport.h"
#include "storage/TarvelloLauncherLearningData.h"

#include <functional>

using namespace tarvello;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    std::string error;
    auto learning = TarvelloLauncherLearningData::fromJson(json, &error);
    if (!learning) {
        require(!error.empty(), "a refusal says why");
        return 0;
    }
    auto written = learning->toJson();
    auto reread = TarvelloLauncherLearningData::fromJson(written, &error);
    require(reread.has_value(), "written learning reads back");
    require(*reread == *learning, "learning round trips");
    require(std::hash<TarvelloLauncherLearningData>{}(*reread) ==
                std::hash<TarvelloLauncherLearningData>{}(*learning),
            "equal learning hashes equal");
    require(reread->toJson() == written, "the written form is stable");

    auto sorted = *learning;
    sorted.sortForExport("en_US");
    require(sorted.applicationUsage.size() == learning->applicationUsage.size() &&
                sorted.menuCommandUsage.size() == learning->menuCommandUsage.size(),
            "sorting keeps every record");
    auto again = sorted;
    again.sortForExport("en_US");
    require(again == sorted, "sorting is stable");
    return 0;
}
