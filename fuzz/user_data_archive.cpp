// A "tarvellobackup" file chosen for import.

#include "FuzzSupport.h"
#include "storage/learning/TarvelloUserDataArchive.h"

using namespace tarvello;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto archive = TarvelloUserDataArchive::decode(fuzz::textOf(data, size), &error);
    if (!archive) {
        require(!error.empty(), "a refusal says why");
        return 0;
    }
    // The file drops fractions of the export date; after that it is stable.
    auto written = archive->encoded();
    auto reread = TarvelloUserDataArchive::decode(written, &error);
    require(reread.has_value(), "a written archive reads back");
    require(reread->settings == archive->settings, "the settings survive");
    require(reread->launcherLearning == archive->launcherLearning, "the learning survives");
    require(reread->encoded() == written, "the written form is stable");
    return 0;
}
