#include "support/CalendarServiceSession.h"
#include "support/ChildProcesses.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libecal/libecal.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <utility>

namespace tarvello::testing {

namespace {

constexpr const char* registryName = "org.gnome.evolution.dataserver.Sources5";
constexpr const char* factoryName = "org.gnome.evolution.dataserver.Calendar8";
constexpr int startSeconds = 120;

std::unique_ptr<CalendarServiceSession>& sharedSession() {
    static std::unique_ptr<CalendarServiceSession> session;
    return session;
}

class StopAtEnd final : public ::testing::Environment {
public:
    void TearDown() override {
        if (auto& session = sharedSession()) {
            session->stopAll();
        }
    }
};

// How many of the watched names are in the state waited for.
struct NameStates {
    std::vector<bool> owned;
    bool wanted = true;
    int matching() const { return int(std::count(owned.begin(), owned.end(), wanted)); }
};

struct NameWatch {
    NameStates* states;
    std::size_t index;
};

void nameAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer watch) {
    auto* name = static_cast<NameWatch*>(watch);
    name->states->owned[name->index] = true;
}

void nameVanished(GDBusConnection*, const gchar*, gpointer watch) {
    auto* name = static_cast<NameWatch*>(watch);
    name->states->owned[name->index] = false;
}

// Waits until every name has an owner on the bus (or, with owned false, none has), watching
// their owners change: a process that ended may still own its names until the bus hears it.
bool waitForNames(const std::string& address, std::initializer_list<const char*> names,
                  bool owned = true) {
    auto* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    // Until its watch tells, no name counts as in the state waited for.
    NameStates states{std::vector<bool>(names.size(), !owned), owned};
    std::vector<NameWatch> namesWatched;
    for (std::size_t index = 0; index < names.size(); ++index) {
        namesWatched.push_back({&states, index});
    }
    std::vector<guint> watches;
    auto* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection) {
        std::size_t index = 0;
        for (const char* name : names) {
            watches.push_back(g_bus_watch_name_on_connection(
                connection, name, G_BUS_NAME_WATCHER_FLAGS_NONE, nameAppeared, nameVanished,
                &namesWatched[index++], nullptr));
        }
        // Wakes the loop now and then so the deadline is seen.
        auto* tick = g_timeout_source_new(500);
        g_source_set_callback(
            tick, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr, nullptr);
        g_source_attach(tick, context);
        auto deadline = SteadyClock::now() + std::chrono::seconds(startSeconds);
        while (states.matching() < int(names.size()) && SteadyClock::now() < deadline) {
            g_main_context_iteration(context, TRUE);
        }
        g_source_destroy(tick);
        g_source_unref(tick);
        for (auto watch : watches) {
            g_bus_unwatch_name(watch);
        }
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return states.matching() == int(names.size());
}

// The calendar factory owns its name a moment before it has the registry's sources, and until
// then refuses to open one ("not found"): the service is started once the factory opens every
// enabled calendar and task list.
bool waitForFactorySources() {
    GError* error = nullptr;
    auto* registry = e_source_registry_new_sync(nullptr, &error);
    g_clear_error(&error);
    if (!registry) {
        return false;
    }
    const std::pair<const char*, ECalClientSourceType> kinds[] = {
        {E_SOURCE_EXTENSION_CALENDAR, E_CAL_CLIENT_SOURCE_TYPE_EVENTS},
        {E_SOURCE_EXTENSION_TASK_LIST, E_CAL_CLIENT_SOURCE_TYPE_TASKS}};
    auto deadline = SteadyClock::now() + std::chrono::seconds(startSeconds);
    bool known = false;
    while (!known && SteadyClock::now() < deadline) {
        known = true;
        for (const auto& [extension, type] : kinds) {
            GList* sources = e_source_registry_list_enabled(registry, extension);
            for (auto* each = sources; each && known; each = each->next) {
                auto* client = e_cal_client_connect_sync(E_SOURCE(each->data), type, guint32(-1),
                                                         nullptr, &error);
                known = client || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
                if (client) {
                    g_object_unref(client);
                }
                g_clear_error(&error);
            }
            g_list_free_full(sources, g_object_unref);
        }
        if (!known) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    g_object_unref(registry);
    return known;
}

} // namespace

std::optional<std::string> CalendarServiceSession::whyUnavailable() {
    for (const char* program :
         {"/usr/libexec/evolution-source-registry", "/usr/libexec/evolution-calendar-factory"}) {
        if (::access(program, X_OK) != 0) {
            return std::string(program) +
                   " is not installed (scripts/setup installs evolution-data-server)";
        }
    }
    if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) {
        return "dbus-daemon is not installed";
    }
    return std::nullopt;
}

CalendarServiceSession* CalendarServiceSession::shared() {
    auto& session = sharedSession();
    static bool tried = false;
    if (!tried) {
        tried = true;
        ::testing::AddGlobalTestEnvironment(new StopAtEnd());
        session.reset(new CalendarServiceSession());
        if (!session->start()) {
            session->stopAll();
            session.reset();
        }
    }
    if (!session) {
        ADD_FAILURE() << "the private session bus for the calendar service did not start";
    }
    return session.get();
}

CalendarServiceSession::~CalendarServiceSession() {
    stopAll();
}

bool CalendarServiceSession::start() {
    char pattern[] = "/tmp/tarvello-calendar-XXXXXX";
    if (!mkdtemp(pattern)) {
        return false;
    }
    folder_ = pattern;
    for (const char* sub : {"/data", "/config", "/cache", "/runtime"}) {
        ::mkdir((folder_ + sub).c_str(), 0700);
    }
    // A session bus that activates nothing: the service runs only while a test says so.
    std::ofstream(folder_ + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << folder_
        << "/runtime</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    std::map<std::string, std::string> environment{{"HOME", folder_},
                                                   {"XDG_DATA_HOME", folder_ + "/data"},
                                                   {"XDG_CONFIG_HOME", folder_ + "/config"},
                                                   {"XDG_CACHE_HOME", folder_ + "/cache"},
                                                   {"XDG_RUNTIME_DIR", folder_ + "/runtime"},
                                                   {"LANG", "C.UTF-8"}};
    if (const char* path = std::getenv("PATH")) {
        environment["PATH"] = path;
    }
    int busPipe[2];
    if (pipe2(busPipe, O_CLOEXEC) != 0) {
        return false;
    }
    auto bus = spawnChild(
        "dbus-daemon", {"--config-file=" + folder_ + "/bus.conf", "--nofork", "--print-address=1"},
        busPipe[1], environment, folder_ + "/dbus-daemon.log");
    close(busPipe[1]);
    auto address = readLine(busPipe[0], SteadyClock::now() + std::chrono::seconds(startSeconds));
    close(busPipe[0]);
    busProcess_ = bus.value_or(0);
    if (!bus || !address || address->empty()) {
        ADD_FAILURE() << "the D-Bus session did not start (log in " << folder_ << ")";
        return false;
    }
    busAddress_ = *address;
    environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
    for (const auto& [name, value] : environment) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    return true;
}

bool CalendarServiceSession::startService() {
    if (isServiceRunning()) {
        return true;
    }
    std::map<std::string, std::string> environment;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "LANG", "PATH", "DBUS_SESSION_BUS_ADDRESS"}) {
        if (const char* value = std::getenv(name)) {
            environment[name] = value;
        }
    }
    const std::string folder = "/usr/libexec/";
    registryProcess_ = spawnChild(folder + "evolution-source-registry", {}, -1, environment,
                                  folder_ + "/registry.log")
                           .value_or(0);
    // Backends in the factory's own process: stopping it stops them.
    factoryProcess_ = spawnChild(folder + "evolution-calendar-factory", {"-r", "-b", "0"}, -1,
                                 environment, folder_ + "/calendar-factory.log")
                          .value_or(0);
    if (!registryProcess_ || !factoryProcess_ ||
        !waitForNames(busAddress_, {registryName, factoryName}) || !waitForFactorySources()) {
        ADD_FAILURE() << "the calendar service did not start (logs in " << folder_ << ")";
        stopService();
        return false;
    }
    return true;
}

void CalendarServiceSession::pauseRegistry() {
    if (registryProcess_) {
        ::kill(registryProcess_, SIGSTOP);
    }
}

void CalendarServiceSession::resumeRegistry() {
    if (registryProcess_) {
        ::kill(registryProcess_, SIGCONT);
    }
}

void CalendarServiceSession::pauseFactory() {
    if (factoryProcess_) {
        ::kill(factoryProcess_, SIGSTOP);
    }
}

void CalendarServiceSession::resumeFactory() {
    if (factoryProcess_) {
        ::kill(factoryProcess_, SIGCONT);
    }
}

void CalendarServiceSession::stopService() {
    // A paused process would not hear the request to end.
    resumeRegistry();
    resumeFactory();
    bool wasRunning = factoryProcess_ || registryProcess_;
    stopProcess(std::exchange(factoryProcess_, 0));
    stopProcess(std::exchange(registryProcess_, 0));
    if (wasRunning && !busAddress_.empty()) {
        waitForNames(busAddress_, {registryName, factoryName}, false);
    }
}

void CalendarServiceSession::stopAll() {
    stopService();
    if (busProcess_) {
        // The library's clients in this process share one connection to the bus, which would
        // end the process when the bus goes.
        if (auto* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
    }
    stopProcess(std::exchange(busProcess_, 0));
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

} // namespace tarvello::testing
