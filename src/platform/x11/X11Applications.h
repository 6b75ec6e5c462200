#pragma once

#include "platform/core/Date.h"
#include "platform/desktop/ApplicationIcon.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/x11/X11Snapshot.h"

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello::platform {

// Who an application is, as its first window tells.
struct X11ApplicationIdentity {
    std::optional<int> processIdentifier;
    std::string instanceName;
    std::string className;
};

// What the desktop knows of an application beyond its windows.
struct X11ApplicationDescription {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    std::optional<std::string> executablePath;
    std::optional<std::string> localizedName;
    std::optional<Date> launchDate;
    ApplicationIconRef icon; // none: the picture its window hands over is read
    bool isThisProcess = false;
};

using X11ApplicationDescriber =
    std::function<X11ApplicationDescription(const X11ApplicationIdentity& identity)>;

// Where the program of windows that name no process, and whose names no program on the search
// path has, is said to be: no such folder exists.
inline constexpr const char* x11StandInProgramFolder = "/x11-client-without-process/";

// The describer of the program: the desktop entry the windows' class or the process's
// executable matches (through GIO) gives the identifier (its desktop file id), the bundle path
// (its file), the name and the icon; the process table gives the executable and the start.
// A program without an entry is its own bundle: its executable. For a process whose executable
// cannot be read (another user's), the program it was started as or the kernel names, found on
// the search path; for windows naming no process, or when that finds none, their instance's
// program on the search path, else a path under x11StandInProgramFolder.
// This process is the program.
X11ApplicationDescriber standardX11ApplicationDescriber();

// Groups the windows of a snapshot into running applications: one per process (_NET_WM_PID),
// else one per WM_CLASS instance with an identifier that stands in for a process. An
// application keeps its object while it has windows and ends with its last one.
class X11ApplicationRegistry final {
public:
    // Identifiers from here up stand in for processes: above any the kernel hands out.
    static constexpr int firstStandInIdentifier = 0x40000000;

    explicit X11ApplicationRegistry(X11ApplicationDescriber describe);

    // Fills `next`'s applications and owners from `previous`'s, describing new applications
    // and ending those without windows; brings each application's state up to date. Answers
    // the applications without an icon whose front listed window was not looked at for one.
    std::vector<int> assign(X11Snapshot& next, const X11Snapshot& previous);
    // Brings one application's state up to date with its windows in `snapshot`.
    void refresh(X11Snapshot& snapshot, int processIdentifier) {
        refreshState(snapshot, snapshot.applications.at(processIdentifier));
    }
    // The program hides the application (its windows are being iconified) or shows it again;
    // any thread.
    void requestHidden(int processIdentifier, bool hidden);

private:
    static std::string keyOf(const X11ClientWindow& window);
    int launch(X11Snapshot& next, const std::string& key, const X11ClientWindow& window);
    void refreshState(X11Snapshot& next, X11Application& application);

    X11ApplicationDescriber describe_;
    int nextStandIn_ = firstStandInIdentifier;
    std::mutex hideRequestsMutex_;
    std::set<int> hideRequests_; // hidden by the program, until its windows are all iconified
};

} // namespace tarvello::platform
