#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace tarvello::testing {

inline std::optional<std::string> passwordDatabaseHome() {
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(entry->pw_dir);
}

// What the program needs to start headless, with HOME at the real login home so that the
// runtime guard accepts a normal launch whatever HOME the test runner has.
inline std::map<std::string, std::string> offscreenEnvironment() {
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}};
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment[name] = value;
        }
    }
    if (auto home = passwordDatabaseHome()) {
        environment["HOME"] = *home;
    }
    return environment;
}

} // namespace tarvello::testing
