#include "platform/dbus/FileManagerItems.h"
#include "platform/dbus/PrivateBus.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <mutex>

namespace tarvello::platform {
namespace {

TEST(FileManagerItems, ShowItemsGetsTheFilesAsURIs) {
    testing::ensureCoreApplication();
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto connection = DBusConnection::open(bus.address());
    ASSERT_TRUE(connection);
    EXPECT_FALSE(showItemsInFileManager(*connection, {"/tmp/a.png"}, 5)) << "no file manager";

    std::mutex mutex;
    QStringList shown;
    QString member;
    testing::FakeBusService manager(bus.address(), "org.freedesktop.FileManager1",
                                    [&](const QDBusMessage& call) {
                                        std::lock_guard lock(mutex);
                                        member = call.member();
                                        shown = call.arguments().value(0).toStringList();
                                        return std::optional(call.createReply());
                                    });
    ASSERT_TRUE(manager.isRegistered());
    EXPECT_TRUE(showItemsInFileManager(*connection,
                                       {"/home/me/Desktop/Tarvello Screenshot - 2026.png"}, 5));
    std::lock_guard lock(mutex);
    EXPECT_EQ(member, "ShowItems");
    EXPECT_EQ(shown, QStringList{"file:///home/me/Desktop/Tarvello%20Screenshot%20-%202026.png"});
    EXPECT_FALSE(showItemsInFileManager(*connection, {}, 5));
}

} // namespace
} // namespace tarvello::platform
