#pragma once

#include "platform/dbus/DBusConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One application's badge as its launcher-entry signals left it.
struct LauncherEntryBadge {
    std::int64_t count = 0;
    bool countVisible = false;
    bool urgent = false;

    // The status label it shows: the count while visible, else "!" while urgent.
    std::optional<std::string> label() const;
    bool operator==(const LauncherEntryBadge&) const = default;
};

// The badges Linux applications announce with the `com.canonical.Unity.LauncherEntry` "Update"
// signal on the session bus, by desktop file id ("xterm.desktop"). A signal changes only the
// properties it names ("count", "count-visible", "urgent"). A badge stays while the connection
// that sent it is on the bus or its application runs: a script's one-off sender leaves at once,
// while an application that ends takes its badge with it. An address that is not
// "application://<desktop file id>" changes nothing and is logged. Reads from any thread.
class LauncherEntryBadges final {
public:
    static constexpr const char* interface = "com.canonical.Unity.LauncherEntry";

    // Runs on the bus's delivery thread with the desktop file ids whose label changed.
    using ChangeHandler = std::function<void(const std::vector<std::string>& desktopIds)>;
    // Whether an application of that desktop file id runs; asked on the bus's delivery thread
    // when a sender leaves. Without one, no application counts as running.
    using RunningCheck = std::function<bool(const std::string& desktopId)>;

    // None when signals cannot be watched on the connection.
    static std::unique_ptr<LauncherEntryBadges> start(std::shared_ptr<DBusConnection> sessionBus,
                                                      ChangeHandler handler,
                                                      RunningCheck isRunning = nullptr);
    ~LauncherEntryBadges();
    LauncherEntryBadges(const LauncherEntryBadges&) = delete;
    LauncherEntryBadges& operator=(const LauncherEntryBadges&) = delete;

    std::optional<LauncherEntryBadge> badge(const std::string& desktopId) const;
    // The last applications of these ids ended (none other of an id ran on when it did): badges
    // whose sender has left go, even where one of the id has started since.
    void applicationsEnded(const std::vector<std::string>& desktopIds);

private:
    struct State;
    LauncherEntryBadges() = default;

    std::shared_ptr<State> state_;
    std::unique_ptr<DBusSignalWatch> updates_;
    std::unique_ptr<DBusSignalWatch> owners_;
};

} // namespace tarvello::platform
