#pragma once

#include "platform/desktop/OwnWindowMirror.h"

#include <map>
#include <memory>
#include <string>

namespace tarvello::platform {

class SimulatedDesktop;

// The program's shown windows as windows of its process in the simulated window server,
// numbered by it, so their numbers never meet a simulated window's; frame, title and
// minimised state follow, and hiding a window takes it out until it shows again.
class SimulatedOwnWindowMirror final : public OwnWindowMirror {
public:
    SimulatedOwnWindowMirror(std::shared_ptr<SimulatedDesktop> desktop, int processIdentifier);

    std::uint32_t show(std::uint32_t number, const OwnWindowState& state) override;
    void hide(std::uint32_t number) override;

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
    int processIdentifier_;
    std::map<std::uint32_t, std::string> open_; // open in the window server now, with titles
};

} // namespace tarvello::platform
