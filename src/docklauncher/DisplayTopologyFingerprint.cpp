#include "docklauncher/DisplayTopologyFingerprint.h"

#include "platform/desktop/Displays.h"

#include <algorithm>

namespace tarvello {

DisplayTopologyFingerprint DisplayTopologyFingerprint::current() {
    DisplayTopologyFingerprint fingerprint;
    for (const auto& screen : platform::Displays::screens()) {
        if (screen.displayID) {
            fingerprint.displays.push_back({*screen.displayID, screen.frame});
        }
    }
    std::stable_sort(fingerprint.displays.begin(), fingerprint.displays.end(),
                     [](const Display& a, const Display& b) { return a.displayID < b.displayID; });
    return fingerprint;
}

} // namespace tarvello
