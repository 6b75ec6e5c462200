#pragma once

#include "performance/sampling/PerformanceSMCFanReader.h"
#include "platform/linux/LinuxFans.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvello {

// hwmon's fans behind the controller's record protocol: "FNum" ("ui8 ") counts them, and
// "F<i>Ac", "F<i>Mn", "F<i>Mx" ("flt ") read fan i's speed and bounds. A fan without a bound
// file has no such key. Fans 10 to 15 answer to the four bytes their keys pack into ("10Ac").
class LinuxFanController final : public SMCController {
public:
    explicit LinuxFanController(std::string root = "/");

    bool callStructure(std::uint32_t selector, const Record& input, Record& output) override;

private:
    // The file a key reads; none for a key this controller does not have.
    std::optional<std::string> pathOfKey(const std::string& key) const;

    platform::LinuxSystemFileReader files_;
    std::vector<platform::LinuxFan> fans_;
};

} // namespace tarvello
