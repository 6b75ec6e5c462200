// Bookmark data as the user-defaults file holds it: any bytes a damaged or edited file gives.

#include "FuzzSupport.h"
#include "platform/linux/LinuxBookmarks.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto record = decodeLinuxBookmark(tarvello::fuzz::textOf(data, size));
    if (!record) {
        return 0;
    }
    require(!record->path.empty() && record->path.front() == '/', "a decoded path is absolute");
    require(decodeLinuxBookmark(encodeLinuxBookmark(*record)) == record,
            "a decoded record encodes back to itself");
    return 0;
}
