#pragma once

#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestPaths.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvello::testing {

// The busy-desktop fixture (tests/fixtures/tracking/busy-desktop.json, written by
// busy-desktop.py): a crowded simulated desktop with a timeline, and what the window model must
// hold at each checkpoint of the timeline.
class BusyDesktop final {
public:
    struct Checkpoint {
        double at = 0; // seconds after the timeline starts
        nlohmann::json windows;
        nlohmann::json applications;       // by process identifier; "untracked" when not in the set
        nlohmann::json focusedApplication; // a process identifier or null
    };

    static constexpr int ownProcessIdentifier = 4242;

    // Loads the file; check `error` when `desktop` is null. With `bundleRoot`, every bundle
    // location moves below that folder, where a bundle with its Info.plist is written.
    explicit BusyDesktop(std::optional<std::string> bundleRoot = std::nullopt) {
        std::ifstream file(fixturePath("tracking/busy-desktop.json"));
        std::stringstream contents;
        contents << file.rdbuf();
        auto document = nlohmann::json::parse(contents.str());
        if (bundleRoot) {
            writeBundles(document, *bundleRoot);
        }
        for (const auto& checkpoint : document["checkpoints"]) {
            checkpoints.push_back({checkpoint["at"].get<double>(), checkpoint["windows"],
                                   checkpoint["applications"], checkpoint["focusedApplication"]});
        }
        document.erase("checkpoints");
        for (const auto& application : document["applications"]) {
            if (application["pid"] == ownProcessIdentifier) {
                ownWindows = application["windows"];
            }
        }
        auto scenario = platform::Scenario::parse(document.dump(), error);
        desktop = scenario ? platform::SimulatedDesktop::fromScenario(*scenario, &error) : nullptr;
    }

    // This program's windows as its window toolkit reports them: all shown but the last.
    std::shared_ptr<platform::OwnWindowRegistry> ownWindowRegistry() const {
        auto registry = std::make_shared<platform::OwnWindowRegistry>();
        for (std::size_t index = 0; index < ownWindows.size(); ++index) {
            const auto& window = ownWindows[index];
            platform::OwnWindow own;
            own.handle = index + 1;
            own.windowNumber = window["number"].get<std::int64_t>();
            if (window.contains("identifier")) {
                own.identifier = window["identifier"].get<std::string>();
            }
            own.isVisible = index + 1 < ownWindows.size();
            registry->setWindow(own);
        }
        return registry;
    }

    // The first field of the shared window table that differs from the checkpoint, or none.
    static std::optional<std::string> firstDifference(const Checkpoint& checkpoint) {
        const auto& table = Windows::shared().storage;
        for (const auto& [key, expected] : checkpoint.windows.items()) {
            auto number = static_cast<std::uint32_t>(std::stoul(key));
            auto found = table.find(number);
            auto where = "at " + seconds(checkpoint.at) + " s, window " + key + ": ";
            bool absent = expected.is_string() && expected == "absent";
            if (absent || found == table.end()) {
                if (absent != (found == table.end())) {
                    return where + (absent ? "expected absent, but modelled" : "missing");
                }
                continue;
            }
            if (auto difference = fieldDifference(*found->second, expected)) {
                return where + *difference;
            }
        }
        for (const auto& [number, window] : table) {
            if (!checkpoint.windows.contains(std::to_string(number))) {
                return "at " + seconds(checkpoint.at) + " s, window " + std::to_string(number) +
                       " is modelled but not in the checkpoint";
            }
        }
        return std::nullopt;
    }

    // The first difference between the running-application set and the checkpoint, or none.
    static std::optional<std::string> firstApplicationDifference(const Checkpoint& checkpoint,
                                                                 const Applications& set) {
        auto where = "at " + seconds(checkpoint.at) + " s, ";
        const auto& focused = set.focusedApplication;
        auto focusedID = focused ? nlohmann::json(focused->runningApplication->processIdentifier())
                                 : nlohmann::json();
        if (focusedID != checkpoint.focusedApplication) {
            return where + "focused application expected " + checkpoint.focusedApplication.dump() +
                   ", got " + focusedID.dump();
        }
        for (const auto& [pid, application] : set.storage) {
            if (!checkpoint.applications.contains(std::to_string(pid))) {
                return where + "application " + std::to_string(pid) + " tracked but unknown";
            }
        }
        for (const auto& [key, expected] : checkpoint.applications.items()) {
            auto application = set.application(std::stoi(key));
            if (expected == "untracked" || !application) {
                if ((expected == "untracked") != !application) {
                    return where + "application " + key +
                           (application ? " tracked, expected untracked" : " not tracked");
                }
                continue;
            }
            if (auto difference = applicationDifference(*application, expected)) {
                return where + "application " + key + " " + *difference;
            }
        }
        return std::nullopt;
    }

    static std::optional<std::string> applicationDifference(const Application& application,
                                                            const nlohmann::json& expected) {
        std::vector<std::uint32_t> windows;
        for (const auto& [id, window] : application.windowsStorage.storage) {
            windows.push_back(id);
        }
        auto number = [](const std::optional<std::uint32_t>& id) {
            return id ? nlohmann::json(*id) : nlohmann::json();
        };
        const std::vector<std::pair<const char*, nlohmann::json>> actual{
            {"windows", windows},
            {"focused", application.isFocused},
            {"focusedWindow", number(application.focusedWindowID)},
            {"mainWindow", number(application.mainWindowID)},
            {"unresponsive", application.isUnresponsive},
        };
        for (const auto& [field, value] : actual) {
            if (expected[field] != value) {
                return std::string(field) + " expected " + expected[field].dump() + ", got " +
                       value.dump();
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<platform::SimulatedDesktop> desktop;
    std::string error;
    std::vector<Checkpoint> checkpoints;

private:
    static void writeBundles(nlohmann::json& document, const std::string& root) {
        for (auto& application : document["applications"]) {
            if (!application.contains("bundlePath")) {
                continue;
            }
            auto path = root + application["bundlePath"].get<std::string>();
            application["bundlePath"] = path;
            std::filesystem::create_directories(path + "/Contents");
            std::ofstream plist(path + "/Contents/Info.plist");
            plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                     "<dict><key>CFBundleIdentifier</key><string>"
                  << application.value("bundleIdentifier", "") << "</string></dict></plist>\n";
        }
    }

    static std::string seconds(double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    static nlohmann::json reasonValue(const std::optional<WindowExclusionReason>& reason) {
        return reason ? nlohmann::json(std::string(rawValue(*reason))) : nlohmann::json();
    }

    static std::optional<std::string> fieldDifference(const Window& window,
                                                      const nlohmann::json& expected) {
        std::vector<std::uint64_t> spaces;
        for (const auto& space : window.spaces) {
            spaces.push_back(space->id);
        }
        const std::vector<std::pair<const char*, nlohmann::json>> actual{
            {"strict", reasonValue(window.exclusionReason(WindowExclusionOptions::strict()))},
            {"lenient", reasonValue(window.exclusionReason(WindowExclusionOptions::lenient()))},
            {"title", window.title ? nlohmann::json(*window.title) : nlohmann::json()},
            {"display", window.displayID ? nlohmann::json(*window.displayID) : nlohmann::json()},
            {"spaces", spaces},
            {"minimized", window.isMinimized},
            {"focused", window.isFocused},
        };
        for (const auto& [field, value] : actual) {
            if (expected.contains(field) && expected[field] != value) {
                return std::string(field) + " expected " + expected[field].dump() + ", got " +
                       value.dump();
            }
        }
        return std::nullopt;
    }

    nlohmann::json ownWindows = nlohmann::json::array();
};

} // namespace tarvello::testing
