// Values other programs send over the bus (the Bluetooth service's managed objects, the login
// manager's properties): any shape and any content a peer can put in a message. The input is
// read as a tree of typed values; each leaf also travels as the toolkit hands it over.

#include "FuzzDBusValues.h"
#include "FuzzSupport.h"
#include "platform/dbus/BluezBatteries.h"
#include "platform/dbus/DBusQtValues.h"
#include "platform/text/UTF8.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

// The toolkit refuses any other path before it is sent.
bool isObjectPath(std::string_view path) {
    if (path == "/") {
        return true;
    }
    if (!path.starts_with('/') || path.ends_with('/') || path.find("//") != path.npos) {
        return false;
    }
    return std::all_of(path.begin(), path.end(), [](char character) {
        return std::isalnum(static_cast<unsigned char>(character)) || character == '_' ||
               character == '/';
    });
}

// The toolkit's form of a leaf, where it can carry one, as a peer sends it.
std::optional<QVariant> toolkitForm(const DBusValue& value) {
    const auto& storage = value.storage();
    if (const auto* flag = std::get_if<bool>(&storage)) {
        return QVariant(*flag);
    }
    if (const auto* number = std::get_if<std::int64_t>(&storage)) {
        return QVariant::fromValue(static_cast<qlonglong>(*number));
    }
    if (const auto* number = std::get_if<std::uint64_t>(&storage)) {
        return QVariant::fromValue(static_cast<qulonglong>(*number));
    }
    if (const auto* number = std::get_if<double>(&storage)) {
        return QVariant(*number);
    }
    if (const auto* text = std::get_if<std::string>(&storage)) {
        return isValidUTF8(*text) ? std::optional(QVariant(QString::fromStdString(*text)))
                                  : std::nullopt;
    }
    if (const auto* path = std::get_if<DBusObjectPath>(&storage)) {
        return isObjectPath(path->value)
                   ? std::optional(
                         QVariant::fromValue(QDBusObjectPath(QString::fromStdString(path->value))))
                   : std::nullopt;
    }
    return std::nullopt;
}

// Each leaf also travels in the toolkit's form, wrapped in variants as a peer may nest it, and
// must read the same.
struct ThroughTheToolkit {
    tarvello::fuzz::FuzzBytes& in;

    DBusValue operator()(DBusValue value) {
        auto variant = toolkitForm(value);
        if (!variant) {
            return value;
        }
        int wrappings = in.byte() % 80;
        for (int index = 0; index < wrappings; ++index) {
            variant = QVariant::fromValue(QDBusVariant(*variant));
        }
        auto received = dbusValueFromVariant(*variant);
        if (wrappings <= 64) {
            auto* number = std::get_if<double>(&value.storage());
            require(received == value || (number && std::isnan(*number)),
                    "a value reads as it was sent");
        } else {
            require(received == DBusValue(), "values nested too deep are dropped");
        }
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvello::fuzz::FuzzBytes in(tarvello::fuzz::textOf(data, size));
    ThroughTheToolkit leaf{in};
    auto managedObjects = tarvello::fuzz::readDBusValue(in, leaf);
    const auto* objects = managedObjects.dictionary();
    for (const auto& level : bluezBatteryLevels(managedObjects)) {
        require(level.percentage <= 100, "a battery level is a percentage");
        require(objects && objects->count(level.path) == 1, "a battery is one of the objects");
    }
    return 0;
}
