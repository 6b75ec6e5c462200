#include "platform/atspi/AtSpiBus.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tarvello::platform {

namespace {

constexpr const char* launcherService = "org.a11y.Bus";
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* registryService = "org.a11y.atspi.Registry";

bool endsWith(const std::string& text, const char* suffix) {
    std::string_view end(suffix);
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

AtSpiOutcome outcomeOf(const DBusReply& reply) {
    if (reply.succeeded()) {
        return AtSpiOutcome::answered;
    }
    const auto& name = reply.error->name;
    if (endsWith(name, ".NoReply") || endsWith(name, ".Timeout") || endsWith(name, ".TimedOut")) {
        return AtSpiOutcome::timedOut;
    }
    if (endsWith(name, ".UnknownObject") || endsWith(name, ".ServiceUnknown") ||
        endsWith(name, ".NameHasNoOwner") || endsWith(name, ".Disconnected")) {
        return AtSpiOutcome::gone;
    }
    if (endsWith(name, ".UnknownMethod") || endsWith(name, ".UnknownInterface") ||
        endsWith(name, ".UnknownProperty") || endsWith(name, ".NotSupported")) {
        return AtSpiOutcome::unsupported;
    }
    return AtSpiOutcome::failed;
}

std::shared_ptr<AtSpiBus> AtSpiBus::connect(const std::string& sessionAddress, double timeout,
                                            const DBusWaitCancel* cancel, bool* late) {
    if (late) {
        *late = false;
    }
    auto open = [cancel](const std::string& address) {
        if (cancel) {
            return DBusConnection::openAnswering(address, *cancel);
        }
        return address.empty() ? DBusConnection::open(DBusConnection::Bus::session)
                               : DBusConnection::open(address);
    };
    auto session = open(sessionAddress);
    std::string address;
    if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given && *given) {
        address = given;
    } else if (session) {
        auto reply = session->call(
            {launcherService, launcherPath, launcherService, "GetAddress", {}}, timeout);
        if (!reply.values.empty()) {
            address = reply.values.front().text().value_or("");
        } else if (late && outcomeOf(reply) == AtSpiOutcome::timedOut) {
            *late = true;
        }
    }
    auto bus = address.empty() ? nullptr : open(address);
    if (!bus) {
        return nullptr;
    }
    return std::make_shared<AtSpiBus>(std::move(session), std::move(bus));
}

AtSpiBus::AtSpiBus(std::shared_ptr<DBusConnection> session, std::shared_ptr<DBusConnection> bus)
    : session_(std::move(session)), bus_(std::move(bus)) {}

std::optional<bool> AtSpiBus::isEnabled(double timeout) const {
    if (!session_) {
        return std::nullopt;
    }
    auto value =
        session_->property(launcherService, launcherPath, "org.a11y.Status", "IsEnabled", timeout);
    return value ? value->boolean() : std::nullopt;
}

bool AtSpiBus::enable(double timeout) const {
    return session_ && session_->setProperty(launcherService, launcherPath, "org.a11y.Status",
                                             "IsEnabled", true, timeout);
}

std::unique_ptr<DBusSignalWatch>
AtSpiBus::watchEnabled(DBusConnection& session, std::function<void(std::optional<bool>)> switched) {
    // (interface, changed values, names changed without their value)
    auto handler = [switched = std::move(switched)](const DBusSignal& signal) {
        const auto& arguments = signal.arguments;
        if (arguments.size() < 2 || arguments[0].text() != "org.a11y.Status") {
            return;
        }
        if (const auto* value = arguments[1].member("IsEnabled")) {
            switched(value->boolean());
            return;
        }
        const auto* invalidated = arguments.size() > 2 ? arguments[2].array() : nullptr;
        if (invalidated && std::find(invalidated->begin(), invalidated->end(),
                                     DBusValue(std::string("IsEnabled"))) != invalidated->end()) {
            switched(std::nullopt);
        }
    };
    return session.watchSignal(
        {launcherService, launcherPath, "org.freedesktop.DBus.Properties", "PropertiesChanged"},
        std::move(handler));
}

std::optional<bool> AtSpiBus::answersWithToolkitsOn(double timeout) const {
    auto registry = bus_->call(
        {registryService, atSpiRootPath, "org.a11y.atspi.Accessible", "GetChildren", {}}, timeout);
    if (outcomeOf(registry) == AtSpiOutcome::timedOut) {
        return std::nullopt;
    }
    if (!registry.succeeded() || !session_) {
        return false;
    }
    auto status = session_->call({launcherService,
                                  launcherPath,
                                  "org.freedesktop.DBus.Properties",
                                  "Get",
                                  {"org.a11y.Status", "IsEnabled"}},
                                 timeout);
    if (outcomeOf(status) == AtSpiOutcome::timedOut) {
        return std::nullopt;
    }
    return status.succeeded() && !status.values.empty() && status.values.front().boolean() == true;
}

DBusReply AtSpiBus::call(const AtSpiReference& object, const char* interface, const char* method,
                         std::vector<DBusArgument> arguments, double timeout) const {
    return bus_->call({object.bus, object.path, interface, method, std::move(arguments)}, timeout);
}

std::optional<DBusValue> AtSpiBus::property(const AtSpiReference& object, const char* interface,
                                            const char* name, double timeout) const {
    return bus_->property(object.bus, object.path, interface, name, timeout);
}

std::optional<int> AtSpiBus::processOf(const std::string& bus, double timeout) {
    {
        std::lock_guard lock(mutex_);
        if (auto found = processOfBus_.find(bus); found != processOfBus_.end()) {
            return found->second;
        }
    }
    auto reply = bus_->call({"org.freedesktop.DBus",
                             "/org/freedesktop/DBus",
                             "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID",
                             {bus}},
                            timeout);
    auto pid = reply.values.empty() ? std::nullopt : reply.values.front().integer();
    if (!pid) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    processOfBus_[bus] = int(*pid);
    return int(*pid);
}

bool AtSpiBus::placesRelativeToWindow(const std::string& bus, double timeout) const {
    {
        std::lock_guard lock(mutex_);
        if (auto found = relativeOfBus_.find(bus); found != relativeOfBus_.end()) {
            return found->second;
        }
    }
    AtSpiReference root{bus, atSpiRootPath};
    auto toolkit = property(root, "org.a11y.atspi.Application", "ToolkitName", timeout);
    auto version = property(root, "org.a11y.atspi.Application", "Version", timeout);
    auto name = toolkit ? toolkit->text() : std::nullopt;
    if (!name) {
        // Asked again next time: the application may only have been slow.
        return false;
    }
    auto number = version ? version->text().value_or("") : std::string();
    bool relative = *name == "GTK" && !number.empty() &&
                    std::isdigit(static_cast<unsigned char>(number.front())) &&
                    std::atoi(number.c_str()) >= 4;
    std::lock_guard lock(mutex_);
    relativeOfBus_[bus] = relative;
    return relative;
}

std::optional<std::string> AtSpiBus::roleName(const std::string& bus, std::uint32_t role) const {
    std::lock_guard lock(mutex_);
    auto found = roleNames_.find({bus, role});
    return found == roleNames_.end() ? std::nullopt : std::optional(found->second);
}

void AtSpiBus::keepRoleName(const std::string& bus, std::uint32_t role, std::string name) const {
    std::lock_guard lock(mutex_);
    roleNames_.insert_or_assign({bus, role}, std::move(name));
}

std::optional<AtSpiReference> AtSpiBus::applicationOf(int processIdentifier, double timeout) {
    auto reply = bus_->call(
        {registryService, atSpiRootPath, "org.a11y.atspi.Accessible", "GetChildren", {}}, timeout);
    if (reply.values.empty() || !reply.values.front().array()) {
        return std::nullopt;
    }
    for (const auto& entry : *reply.values.front().array()) {
        auto application = AtSpiReference::from(entry);
        if (application && processOf(application->bus, timeout) == processIdentifier) {
            return application;
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
