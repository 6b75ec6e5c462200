#pragma once

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace tarvello::testing {

// A simulated desktop of `applications` applications with `windowsEach` windows each, stacked on
// one display, written to `folder`; its scenario's path. With `bundles`, the applications have
// bundles in the folder and the bar tracks their windows. With `quitAt`, every application quits
// that many seconds after the program started, and all the windows go at once.
inline std::string writeWindowsScenario(const TemporaryFolder& folder, int applications,
                                        int windowsEach, bool bundles,
                                        std::optional<double> quitAt = std::nullopt) {
    std::ofstream scenario(folder / "desk.json");
    scenario << R"({"applications": [)";
    int number = 10000;
    for (int application = 0; application < applications; ++application) {
        auto identifier = "co.example.app" + std::to_string(application);
        scenario << (application ? "," : "") << R"({"pid": )" << 1000 + application
                 << R"(, "bundleIdentifier": ")" << identifier << R"(", "name": "App )"
                 << application << '"';
        if (bundles) {
            auto bundle = folder / ("App" + std::to_string(application) + ".app");
            std::filesystem::create_directories(bundle + "/Contents");
            std::ofstream(bundle + "/Contents/Info.plist")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>"
                << identifier << "</string></dict></plist>\n";
            scenario << R"(, "bundlePath": ")" << bundle << '"';
        }
        scenario << R"(, "windows": [)";
        for (int window = 0; window < windowsEach; ++window, ++number) {
            scenario << (window ? "," : "") << R"({"number": )" << number
                     << R"(, "title": "Document )" << window << R"(", "frame": [)"
                     << 20 + window % 40 * 5 << ", " << 20 + window % 30 * 5 << ", 500, 400]}";
        }
        scenario << "]}";
    }
    scenario << "]";
    if (quitAt) {
        scenario << R"(, "timeline": [)";
        for (int application = 0; application < applications; ++application) {
            scenario << (application ? "," : "") << R"({"at": )" << *quitAt
                     << R"(, "call": "quitApplication", "pid": )" << 1000 + application << '}';
        }
        scenario << "]";
    }
    scenario << "}";
    return folder / "desk.json";
}

// The CPU time (user and system) a process has used, in clock ticks, from its `stat` file under
// /proc; none when it cannot be read.
inline std::optional<long> processCpuTicks(const std::filesystem::path& stat) {
    std::ifstream file(stat);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // The fields after the command's name, which may hold spaces: utime and stime are the 12th
    // and 13th of them.
    auto end = text.rfind(')');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long ticks = 0;
    for (int index = 0; index < 13 && fields >> field; ++index) {
        if (index == 11 || index == 12) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

} // namespace tarvello::testing
