#pragma once

#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"
#include "tracking/Window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

// A simulated desktop with fresh models, and windows made straight into the window model as its
// refresh would leave them: listed on a display and on the Spaces given.
class BarTestDesktop {
public:
    BarTestDesktop() = default;

    // An application of the simulated desktop as the window model's owner.
    ApplicationPtr application(int processIdentifier, std::optional<std::string> name) {
        if (!owners.count(processIdentifier)) {
            sim->launchApplication(platform::ApplicationSetup{
                .processIdentifier = processIdentifier, .localizedName = name});
            owners[processIdentifier] = makeApplication(processIdentifier);
        }
        return owners.at(processIdentifier);
    }

    // A listed window; times are seconds after the virtual start.
    WindowPtr window(const ApplicationPtr& owner, std::uint32_t id,
                     std::vector<std::uint64_t> spaceIDs, std::uint32_t displayID,
                     std::optional<std::string> title = "Document", double createdAt = 0,
                     double lastAccessedAt = 0) {
        auto made = Window::make(
            owner, id, sim->applicationElement(owner->runningApplication->processIdentifier()),
            title);
        for (auto space : spaceIDs) {
            made->spaces.push_back(model.spaces().spaceForID(space));
        }
        made->frame = platform::DesktopRect{100, 100, 800, 600};
        made->displayID = displayID;
        made->role = "AXWindow";
        made->subrole = "AXStandardWindow";
        made->roleDescription = "standard window";
        made->createdAt = platform::Date{createdAt};
        made->lastAccessedAt = platform::Date{lastAccessedAt};
        insertWindow(*owner, made);
        return made;
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::map<int, ApplicationPtr> owners;
};

} // namespace tarvello::testing
