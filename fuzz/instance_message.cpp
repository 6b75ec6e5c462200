// The message another launch of the program sends over the instance socket: any bytes a local
// process of the same user writes there.

#include "FuzzSupport.h"
#include "platform/desktop/InstanceMessages.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = tarvello::fuzz::textOf(data, size);
    auto message = decodeInstanceMessage(text);
    if (!message) {
        return 0;
    }
    require(text.size() <= maximumInstanceMessageSize, "a decoded message fits the limit");
    if (auto encoded = encodeInstanceMessage(*message)) {
        require(encoded->size() <= maximumInstanceMessageSize, "an encoded message fits the limit");
        require(decodeInstanceMessage(*encoded) == message, "a decoded message travels again");
    }
    return 0;
}
