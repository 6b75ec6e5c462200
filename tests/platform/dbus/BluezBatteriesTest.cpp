#include "platform/dbus/BluezBatteries.h"
#include "platform/dbus/PrivateBus.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace tarvello::platform {
namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

QVariant managedObjects() {
    ManagedObjects objects;
    objects[QDBusObjectPath("/org/bluez/hci0")] = {{"org.bluez.Adapter1", {{"Alias", "laptop"}}}};
    objects[QDBusObjectPath("/org/bluez/hci0/dev_AA")] = {
        {"org.bluez.Device1", {{"Alias", "MX Keys"}, {"Name", "MX Keys Mini"}}},
        {"org.bluez.Battery1", {{"Percentage", QVariant::fromValue(uchar(64))}}}};
    objects[QDBusObjectPath("/org/bluez/hci0/dev_BB")] = {
        {"org.bluez.Device1", {{"Alias", ""}, {"Name", "Trackpad"}}},
        {"org.bluez.Battery1", {{"Percentage", QVariant::fromValue(uchar(0))}}}};
    objects[QDBusObjectPath("/org/bluez/hci0/dev_CC")] = {
        {"org.bluez.Device1", {{"Alias", "Speaker"}}}};
    objects[QDBusObjectPath("/org/bluez/hci0/dev_DD")] = {
        {"org.bluez.Battery1", {{"Percentage", QVariant::fromValue(uchar(250))}}}};
    objects[QDBusObjectPath("/org/bluez/hci0/dev_EE")] = {
        {"org.bluez.Battery1", {{"Percentage", QVariant::fromValue(uchar(7))}}}};
    QDBusArgument argument;
    argument << objects;
    return QVariant::fromValue(argument);
}

TEST(BluezBatteries, DevicesWithABatteryAreReadFromTheBluetoothService) {
    testing::ensureCoreApplication();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto connection = DBusConnection::open(bus.address());
    ASSERT_TRUE(connection);
    EXPECT_EQ(readBluezBatteryLevels(*connection, 5), std::nullopt) << "no service yet";

    testing::FakeBusService bluez(bus.address(), "org.bluez", [](const QDBusMessage& call) {
        if (call.member() == "GetManagedObjects" && call.path() == "/") {
            return std::optional(call.createReply(managedObjects()));
        }
        return std::optional(call.createErrorReply("org.bluez.Error.Failed", "?"));
    });
    ASSERT_TRUE(bluez.isRegistered());
    auto levels = readBluezBatteryLevels(*connection, 5);
    ASSERT_TRUE(levels);
    // The alias, else the name, else nothing; a level beyond 100 is damaged and left out.
    EXPECT_EQ(*levels, (std::vector<BluezBatteryLevel>{{"/org/bluez/hci0/dev_AA", "MX Keys", 64},
                                                       {"/org/bluez/hci0/dev_BB", "Trackpad", 0},
                                                       {"/org/bluez/hci0/dev_EE", "", 7}}));
}

} // namespace
} // namespace tarvello::platform
