#pragma once

#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopEvents.h"
#include "support/TestDesktop.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace tarvello::bench {

// Whether an application's window on the test desktop tells its controls over the accessibility
// bus within two minutes. A toolkit joins the bus a moment after its window maps, and a window of
// tens of thousands of widgets answers nothing for seconds while it lays them out: a person taps
// over a window that has drawn.
inline bool waitForWindowControls(const testing::TestDesktop& desktop, int pid,
                                  std::uint32_t window) {
    using namespace std::chrono_literals;
    auto x11 =
        platform::X11Desktop::open({desktop.display(), 2.0, {}, nullptr, desktop.busAddress()});
    if (!x11) {
        return false;
    }
    platform::ScopedDesktop installed(x11);
    const platform::AXElement element(pid, platform::X11Element::window(window));
    for (auto until = std::chrono::steady_clock::now() + 120s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
        if (!platform::copyElementsAttribute(x11->accessibility(), element,
                                             platform::AXAttribute::children)
                 .empty()) {
            return true;
        }
    }
    return false;
}

} // namespace tarvello::bench
