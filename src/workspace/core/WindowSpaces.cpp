#include "workspace/core/WindowSpaces.h"

#include "platform/desktop/WindowServer.h"

#include <cmath>

namespace tarvello {

namespace {

// Every kind of Space: user, full-screen and system.
constexpr int allSpacesMask = 7;

} // namespace

std::vector<std::uint64_t> copySpaceIDsForWindow(std::uint32_t windowID) {
    auto& windowServer = platform::WindowServer::current();
    auto answer = windowServer.copySpacesForWindows(windowServer.mainConnectionID(), allSpacesMask,
                                                    {windowID});
    std::vector<std::uint64_t> spaces;
    if (!answer) {
        return spaces;
    }
    for (const auto& value : *answer) {
        if (auto* integer = value.get<std::int64_t>(); integer && *integer >= 0) {
            spaces.push_back(static_cast<std::uint64_t>(*integer));
        } else if (auto* real = value.get<double>();
                   real && std::isfinite(*real) && *real >= 0 && *real < 18446744073709551616.0) {
            spaces.push_back(static_cast<std::uint64_t>(*real));
        }
    }
    return spaces;
}

} // namespace tarvello
