// Values other programs send over the bus (the Bluetooth service's managed objects, the login
// manager's properties): any shape and any content a peer can put in a message. The input is
// read as a tree of typed values; each leaf also travels as the toolkit hands it over.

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

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    DBusValue value(int depth = 0) {
        switch (byte() % 9) {
        case 1: {
            bool flag = byte() % 2 == 1;
            return leaf(flag, QVariant(flag));
        }
        case 2: {
            auto number = static_cast<std::int64_t>(word());
            return leaf(number, QVariant::fromValue(static_cast<qlonglong>(number)));
        }
        case 3: {
            auto number = word();
            return leaf(number, QVariant::fromValue(static_cast<qulonglong>(number)));
        }
        case 4: {
            double number = 0;
            auto bits = word();
            std::memcpy(&number, &bits, sizeof number);
            return leaf(number, QVariant(number));
        }
        case 5:
            return text(false);
        case 6:
            return text(true);
        case 7:
            return depth < 8 ? array(depth) : DBusValue();
        case 8:
            return depth < 8 ? dictionary(depth) : DBusValue();
        default:
            return {};
        }
    }

private:
    std::uint8_t byte() {
        auto result = input_.empty() ? 0 : static_cast<std::uint8_t>(input_.front());
        input_.remove_prefix(input_.empty() ? 0 : 1);
        return result;
    }
    std::uint64_t word() {
        std::uint64_t result = 0;
        for (int index = 0; index < 8; ++index) {
            result = result << 8 | byte();
        }
        return result;
    }
    std::string bytes() {
        auto count = std::min<std::size_t>(byte(), input_.size());
        std::string result(input_.substr(0, count));
        input_.remove_prefix(count);
        return result;
    }

    // The toolkit's form of a leaf, wrapped in variants as a peer may nest it, reads the same.
    DBusValue leaf(DBusValue value, QVariant variant) {
        int wrappings = byte() % 80;
        for (int index = 0; index < wrappings; ++index) {
            variant = QVariant::fromValue(QDBusVariant(variant));
        }
        auto received = dbusValueFromVariant(variant);
        if (wrappings <= 64) {
            auto* number = std::get_if<double>(&value.storage());
            require(received == value || (number && std::isnan(*number)),
                    "a value reads as it was sent");
        } else {
            require(received == DBusValue(), "values nested too deep are dropped");
        }
        return value;
    }
    DBusValue text(bool isPath) {
        auto content = bytes();
        if (isPath) {
            return isObjectPath(content)
                       ? leaf(DBusObjectPath{content},
                              QVariant::fromValue(QDBusObjectPath(QString::fromStdString(content))))
                       : DBusValue(DBusObjectPath{content});
        }
        return isValidUTF8(content) ? leaf(content, QVariant(QString::fromStdString(content)))
                                    : DBusValue(content);
    }
    // The toolkit refuses any other path before it is sent.
    static bool isObjectPath(std::string_view path) {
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
    DBusValue array(int depth) {
        DBusValue::Array items(byte() % 6);
        for (auto& item : items) {
            item = value(depth + 1);
        }
        return items;
    }
    DBusValue dictionary(int depth) {
        DBusValue::Dictionary entries;
        for (auto count = byte() % 6; count > 0; --count) {
            auto key = bytes();
            entries.insert_or_assign(std::move(key), value(depth + 1));
        }
        return entries;
    }

    std::string_view input_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto managedObjects = Reader(tarvello::fuzz::textOf(data, size)).value();
    const auto* objects = managedObjects.dictionary();
    for (const auto& level : bluezBatteryLevels(managedObjects)) {
        require(level.percentage <= 100, "a battery level is a percentage");
        require(objects && objects->count(level.path) == 1, "a battery is one of the objects");
    }
    return 0;
}
