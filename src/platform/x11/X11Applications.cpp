#include "platform/x11/X11Applications.h"

#include "platform/core/ProcessInfo.h"
#include "platform/core/ProcessTable.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemFileReader.h"
#include "platform/x11/X11DesktopEntryIndex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace tarvello::platform {

namespace {

std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<Date> startOf(int processIdentifier) {
    auto start = ProcessTable::current().startTime(processIdentifier);
    if (!start) {
        return std::nullopt;
    }
    return Date::fromUnixTime(double(start->seconds) + double(start->microseconds) / 1e6);
}

// A name a window gives itself, as a file name: no folders, nothing hidden.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name.front() != '.' &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program of that name on the search path: a window naming no process is most often an
// older toolkit's, whose instance name is its program's.
std::optional<std::string> programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || !isPlainFileName(name)) {
        return std::nullopt;
    }
    std::string_view folders(path);
    while (!folders.empty()) {
        auto end = folders.find(':');
        auto folder = folders.substr(0, end);
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
        if (folder.empty() || folder.front() != '/') {
            continue;
        }
        auto candidate = std::string(folder) + "/" + name;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// What stands for the program of windows naming no process: the program of their instance or
// class name on the search path, else a path that names the class and no file. Either way the
// program is its own bundle, so the bar lists its windows.
std::string standInProgramPath(const X11ApplicationIdentity& identity) {
    for (const auto* name : {&identity.instanceName, &identity.className}) {
        if (auto found = programOnPath(*name)) {
            return *found;
        }
    }
    auto name = identity.instanceName.empty() ? identity.className : identity.instanceName;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    return std::string(x11StandInProgramFolder) + (name.empty() ? "window" : name);
}

// The program of a process whose executable cannot be read (another user's, root's under sudo):
// what it was started as, else the kernel's name for it, where either names a program.
std::optional<std::string> programStartedAs(int processIdentifier) {
    LinuxSystemFileReader files;
    auto first = readFirstArgument(files, processIdentifier);
    if (first && first->front() == '/' && isExecutableFile(*first)) {
        return first;
    }
    if (first) {
        if (auto found = programOnPath(lastComponent(*first))) {
            return found;
        }
    }
    auto name = files.readText(files.path("/proc/" + std::to_string(processIdentifier) + "/comm"));
    return name ? programOnPath(*name) : std::nullopt;
}

} // namespace

X11ApplicationDescriber standardX11ApplicationDescriber() {
    auto index = std::make_shared<X11DesktopEntryIndex>();
    return [index](const X11ApplicationIdentity& identity) {
        X11ApplicationDescription description;
        if (identity.processIdentifier) {
            description.executablePath =
                ProcessTable::current().executablePath(*identity.processIdentifier);
            if (!description.executablePath) {
                description.executablePath = programStartedAs(*identity.processIdentifier);
            }
            description.launchDate = startOf(*identity.processIdentifier);
            if (*identity.processIdentifier == ProcessInfo::current().processIdentifier()) {
                description.isThisProcess = true;
                description.bundleIdentifier = OwnWindowRegistry::shared().mainBundleIdentifier();
                description.localizedName = "Tarvello";
                description.bundlePath = description.executablePath;
                return description;
            }
        }
        if (auto entry = index->match(identity.className, identity.instanceName,
                                      description.executablePath)) {
            description.bundleIdentifier = entry->identifier;
            description.bundlePath = entry->desktopFilePath;
            description.localizedName = entry->name;
            if (entry->icon) {
                description.icon = std::make_shared<const ApplicationIcon>(
                    ApplicationIcon{ApplicationIcon::Kind::named, *entry->icon});
            }
            return description;
        }
        // Windows naming no process, or a process whose program cannot be told, are listed under
        // what their class names.
        if (!description.executablePath) {
            description.executablePath = standInProgramPath(identity);
        }
        description.bundlePath = description.executablePath;
        for (const auto* name : {&identity.className, &identity.instanceName}) {
            if (!name->empty()) {
                description.localizedName = *name;
                break;
            }
        }
        if (!description.localizedName && description.executablePath) {
            description.localizedName = lastComponent(*description.executablePath);
        }
        return description;
    };
}

X11ApplicationRegistry::X11ApplicationRegistry(X11ApplicationDescriber describe)
    : describe_(std::move(describe)) {}

std::string X11ApplicationRegistry::keyOf(const X11ClientWindow& window) {
    if (window.processIdentifier) {
        return "process " + std::to_string(*window.processIdentifier);
    }
    if (!window.instanceName.empty()) {
        return "class " + window.instanceName;
    }
    return "window " + std::to_string(window.id);
}

int X11ApplicationRegistry::launch(X11Snapshot& next, const std::string& key,
                                   const X11ClientWindow& window) {
    X11Application application;
    application.key = key;
    application.isStandIn = !window.processIdentifier;
    if (window.processIdentifier) {
        application.processIdentifier = *window.processIdentifier;
    } else {
        // A stand-in is never handed out twice in a session.
        while (next.applications.count(nextStandIn_)) {
            ++nextStandIn_;
        }
        application.processIdentifier = nextStandIn_++;
    }
    auto description = describe_({window.processIdentifier, window.instanceName, window.className});
    RunningApplicationState state;
    state.processIdentifier = application.processIdentifier;
    state.bundleIdentifier = description.bundleIdentifier;
    state.bundlePath = description.bundlePath;
    state.executablePath = description.executablePath;
    state.localizedName = description.localizedName;
    state.launchDate = description.launchDate;
    state.icon = description.icon;
    state.activationPolicy =
        description.isThisProcess ? ActivationPolicy::accessory : ActivationPolicy::regular;
    application.running = std::make_shared<RunningApplication>(std::move(state));
    auto pid = application.processIdentifier;
    next.applications.emplace(pid, std::move(application));
    next.launchOrder.push_back(pid);
    return pid;
}

std::vector<int> X11ApplicationRegistry::assign(X11Snapshot& next, const X11Snapshot& previous) {
    next.applications = previous.applications;
    next.launchOrder = previous.launchOrder;
    next.owners.clear();
    std::map<std::string, int> byKey;
    for (const auto& [pid, application] : next.applications) {
        byKey[application.key] = pid;
    }
    // In the order the windows were made, so applications launch in that order too.
    for (const auto& [id, window] : next.windows) {
        auto key = keyOf(window);
        auto known = byKey.find(key);
        int pid = 0;
        if (known != byKey.end()) {
            pid = known->second;
        } else {
            pid = launch(next, key, window);
            byKey[key] = pid;
        }
        next.owners[id] = pid;
    }
    std::set<int> owning;
    for (const auto& [id, pid] : next.owners) {
        owning.insert(pid);
    }
    for (auto it = next.applications.begin(); it != next.applications.end();) {
        if (owning.count(it->first)) {
            ++it;
            continue;
        }
        it->second.running->update([](RunningApplicationState& state) {
            state.isTerminated = true;
            state.isActive = false;
        });
        std::erase(next.launchOrder, it->first);
        it = next.applications.erase(it);
    }
    for (auto& [pid, application] : next.applications) {
        refreshState(next, application);
    }
    // Also an application whose first windows were unlisted (a bar, a splash) and that lists
    // one now.
    std::vector<int> iconless;
    for (const auto& [pid, application] : next.applications) {
        if (application.running->icon()) {
            continue;
        }
        auto listed = next.listedWindows(pid);
        if (!listed.empty() && listed.front() != application.iconLookedAt) {
            iconless.push_back(pid);
        }
    }
    return iconless;
}

void X11ApplicationRegistry::requestHidden(int processIdentifier, bool hidden) {
    std::lock_guard lock(hideRequestsMutex_);
    if (hidden) {
        hideRequests_.insert(processIdentifier);
    } else {
        hideRequests_.erase(processIdentifier);
    }
}

void X11ApplicationRegistry::refreshState(X11Snapshot& next, X11Application& application) {
    auto pid = application.processIdentifier;
    bool active = next.activeProcess() == pid;
    if (active) {
        application.lastActiveWindow = next.root.activeWindow;
    }
    auto listed = next.listedWindows(pid);
    bool iconified = !listed.empty() && std::all_of(listed.begin(), listed.end(), [&](auto id) {
        return next.window(id)->hidden;
    });
    bool requested = false;
    {
        std::lock_guard lock(hideRequestsMutex_);
        requested = iconified && hideRequests_.erase(pid) > 0;
    }
    application.isHidden = iconified && (application.isHidden || requested);
    bool hidden = application.isHidden;
    application.running->update([&](RunningApplicationState& state) {
        // The desktop's state tells the time of this activation once it knows it.
        if (active && !state.isActive) {
            state.activationTimestamp.reset();
        }
        state.isActive = active;
        state.isHidden = hidden;
    });
}

} // namespace tarvello::platform
