#pragma once

#include <optional>
#include <string>

namespace tarvello::testing {

// A private session bus that starts nothing on demand, with the desktop's calendar service (its
// registry of sources and its calendar factory) started on it by process identifier over
// temporary data, configuration and cache folders. One per test program: the first call points
// this process's session bus and XDG folders at it, before GLib first reads them. Waits end on
// the bus names appearing and the processes ending, bounded generously for a loaded machine;
// everything is stopped by process identifier when the program ends.
class CalendarServiceSession final {
public:
    // Why the service cannot run here (its programs or the bus daemon not installed), if so: the
    // tests that need it are skipped with that reason. Installed but not starting is a failure.
    static std::optional<std::string> whyUnavailable();
    // Null, with a test failure, when the bus cannot start.
    static CalendarServiceSession* shared();
    ~CalendarServiceSession();
    CalendarServiceSession(const CalendarServiceSession&) = delete;
    CalendarServiceSession& operator=(const CalendarServiceSession&) = delete;

    // True once both services own their names and the calendar factory opens the registry's
    // calendars and task lists (at once when they run); a test failure if not.
    bool startService();
    // Stops both and waits for them to end.
    void stopService();
    bool isServiceRunning() const { return registryProcess_ != 0; }
    // Holds the registry's process still (and lets it go on): a service that answers late.
    void pauseRegistry();
    void resumeRegistry();
    // The same for the calendar factory: calendars that stop answering while the registry does.
    void pauseFactory();
    void resumeFactory();
    // $XDG_DATA_HOME of the service.
    std::string dataFolder() const { return folder_ + "/data"; }
    void stopAll();

private:
    CalendarServiceSession() = default;
    bool start();

    std::string folder_;
    std::string busAddress_;
    int busProcess_ = 0;
    int registryProcess_ = 0;
    int factoryProcess_ = 0;
};

} // namespace tarvello::testing
