#include "tracking/WindowActivation.h"

#include "platform/core/DispatchQueue.h"
#include "tracking/Applications.h"
#include "workspace/core/SpaceReaders.h"

namespace tarvello {

using platform::WindowServer;
using platform::windowServerSuccess;

platform::EventRecord makeKeyWindowEventRecord(std::uint32_t windowID, std::uint8_t phase) {
    platform::EventRecord record{};
    record[0x04] = 0xF8;
    record[0x08] = phase;
    for (std::size_t offset = 0x20; offset <= 0x2F; ++offset) {
        record[offset] = 0xFF;
    }
    record[0x3A] = 0x10;
    for (std::size_t byte = 0; byte < 4; ++byte) {
        record[0x3C + byte] = static_cast<std::uint8_t>(windowID >> (8 * byte));
    }
    return record;
}

bool activateWindowThroughWindowServer(std::uint32_t windowID) {
    auto& windowServer = WindowServer::current();
    auto owner = windowServer.windowOwner(makeSkyLightConnectionID(), windowID);
    if (owner.error != windowServerSuccess) {
        platform::MainQueue::async(
            [windowID] { Applications::shared().removeOrphanWindow(windowID); });
        return false;
    }
    auto process = windowServer.connectionPSN(owner.owner);
    if (process.error != windowServerSuccess) {
        return false;
    }
    if (windowServer.setFrontProcessWithOptions(process.serialNumber, windowID,
                                                frontProcessWindowOptions) != windowServerSuccess) {
        return false;
    }
    return postMakeKeyWindowEvents(windowID, process.serialNumber);
}

bool postMakeKeyWindowEvents(std::uint32_t windowID,
                             const platform::ProcessSerialNumber& serialNumber) {
    auto& windowServer = WindowServer::current();
    auto first =
        windowServer.postEventRecordTo(serialNumber, makeKeyWindowEventRecord(windowID, 1));
    auto second =
        windowServer.postEventRecordTo(serialNumber, makeKeyWindowEventRecord(windowID, 2));
    return first == windowServerSuccess && second == windowServerSuccess;
}

} // namespace tarvello
