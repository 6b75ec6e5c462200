// The Launcher's application-index cache file: any bytes a damaged file, an older or newer
// program, or another process with the user's rights leaves in the cache folder.

#include "FuzzSupport.h"
#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"

using tarvello::fuzz::require;
using Store = tarvello::LauncherApplicationIndexCacheStore;

namespace {

void check(std::string_view bytes, const Store::Limits& limits) {
    auto records = Store::decodeRecords(bytes, limits);
    if (!records) {
        return;
    }
    require(static_cast<std::int64_t>(bytes.size()) <= limits.maximumFileSize,
            "a decoded file fits the size limit");
    require(static_cast<std::int64_t>(records->size()) <= limits.maximumRecordCount,
            "a decoded file fits the record limit");
    for (const auto& record : *records) {
        require(Store::isValidRecord(record, limits), "every decoded record is valid");
    }
    if (auto encoded = Store::encodeRecords(*records, limits)) {
        require(Store::decodeRecords(*encoded, limits) == records,
                "decoded records are written back to themselves");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = tarvello::fuzz::textOf(data, size);
    check(bytes, Store::Limits{});
    // Small limits put every bound within the fuzzer's reach.
    check(bytes, Store::Limits{.maximumFileSize = 512,
                               .maximumRecordCount = 3,
                               .maximumNameLength = 8,
                               .maximumPathLength = 16,
                               .maximumBundleIdentifierLength = 8});
    return 0;
}
