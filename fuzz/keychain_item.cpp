// A keychain item file, as a damaged disk or another process of the user may leave it.

#include "FuzzSupport.h"
#include "platform/security/FileKeychain.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeychainQuery query;
    query.service = "co.morvane.Tarvello.local-data";
    query.account = "local-data-key-v1";
    auto value = FileKeychain::decodeItem(tarvello::fuzz::textOf(data, size), query);
    if (!value) {
        return 0;
    }
    query.valueData = *value;
    require(FileKeychain::decodeItem(FileKeychain::encodeItem(query), query) == value,
            "an item's data is written back to itself");
    return 0;
}
