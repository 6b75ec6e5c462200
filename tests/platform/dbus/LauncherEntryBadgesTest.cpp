#include "platform/dbus/LauncherEntryBadges.h"
#include "platform/dbus/PrivateBus.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace tarvello::platform {
namespace {

using testing::FakeBusService;

// An application sending its badge from a connection of its own.
class BadgeSender final {
public:
    BadgeSender(const std::string& address, const std::string& name)
        : service(address, name, [](const QDBusMessage&) { return std::nullopt; }) {}

    void update(const QString& address, const QVariantMap& properties) {
        service.emitSignal("/x", LauncherEntryBadges::interface, "Update", {address, properties});
    }

    FakeBusService service;
};

class LauncherEntryBadgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureCoreApplication();
        ASSERT_TRUE(bus.isRunning());
        badges = LauncherEntryBadges::start(
            DBusConnection::open(bus.address()),
            [this](const std::vector<std::string>& ids) {
                std::lock_guard lock(mutex);
                changes.push_back(ids);
            },
            [this](const std::string& id) {
                std::lock_guard lock(mutex);
                return running.count(id) > 0;
            });
        ASSERT_TRUE(badges);
    }

    bool changesReach(std::size_t count) {
        return testing::eventually(
            [&] {
                std::lock_guard lock(mutex);
                return changes.size() >= count;
            },
            "badge changes");
    }
    std::optional<std::string> label(const std::string& id) {
        auto badge = badges->badge(id);
        return badge ? badge->label() : std::nullopt;
    }

    testing::LogCapture log;
    testing::PrivateBus bus;
    std::mutex mutex;
    std::vector<std::vector<std::string>> changes;
    std::set<std::string> running;
    // Goes first: its handler writes the changes.
    std::unique_ptr<LauncherEntryBadges> badges;
};

TEST_F(LauncherEntryBadgesTest, EachSignalChangesOnlyWhatItNamesAndASenderLeavingTakesItsBadges) {
    std::optional<BadgeSender> mail(std::in_place, bus.address(), "org.example.Mail");
    BadgeSender chat(bus.address(), "org.example.Chat");

    mail->update("application://mail.desktop", {{"count", qint64(3)}, {"count-visible", true}});
    ASSERT_TRUE(changesReach(1));
    EXPECT_EQ(label("mail.desktop"), "3");
    // Urgent under a shown count leaves the label as it is: no change is told.
    mail->update("application://mail.desktop", {{"urgent", true}});
    mail->update("application://mail.desktop", {{"count-visible", false}});
    ASSERT_TRUE(changesReach(2));
    EXPECT_EQ(label("mail.desktop"), "!");
    EXPECT_EQ(badges->badge("mail.desktop")->count, 3);
    // Not an application's address: nothing changes, one line says why.
    mail->update("mail.desktop", {{"urgent", false}});
    mail->update("application://", {{"urgent", false}});
    chat.update("application://chat.desktop", {{"count", qint64(120)}, {"count-visible", true}});
    ASSERT_TRUE(changesReach(3));
    EXPECT_EQ(label("mail.desktop"), "!");
    EXPECT_EQ(label("chat.desktop"), "120");
    EXPECT_TRUE(log.contains("ignored an update that names no application: \"mail.desktop\""));

    mail.reset();
    ASSERT_TRUE(changesReach(4));
    EXPECT_EQ(badges->badge("mail.desktop"), std::nullopt);
    EXPECT_EQ(label("chat.desktop"), "120");
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes,
              (std::vector<std::vector<std::string>>{
                  {"mail.desktop"}, {"mail.desktop"}, {"chat.desktop"}, {"mail.desktop"}}));
}

// A script sends from a connection that leaves at once: its badge stays while the application
// runs, and goes with the application's end; a later sender takes over the badge for good.
TEST_F(LauncherEntryBadgesTest, ABadgeWhoseSenderLeftStaysUntilItsApplicationEnds) {
    {
        std::lock_guard lock(mutex);
        running = {"terminal.desktop", "viewer.desktop"};
    }
    for (const char* id : {"terminal", "viewer"}) {
        BadgeSender script(bus.address(), std::string("org.example.Script.") + id);
        script.update(QString("application://%1.desktop").arg(id),
                      {{"count", qint64(3)}, {"count-visible", true}});
    }
    // The application that runs in no one's eyes: its badge goes with its sender.
    std::optional<BadgeSender> gone(std::in_place, bus.address(), "org.example.Gone");
    gone->update("application://gone.desktop", {{"count", qint64(1)}, {"count-visible", true}});
    ASSERT_TRUE(changesReach(3));
    gone.reset();
    ASSERT_TRUE(changesReach(4));
    EXPECT_EQ(badges->badge("gone.desktop"), std::nullopt);
    EXPECT_EQ(label("terminal.desktop"), "3");
    EXPECT_EQ(label("viewer.desktop"), "3");

    // The terminal ended as the last of its id; the one already started again holds no badge.
    badges->applicationsEnded({"terminal.desktop"});
    EXPECT_EQ(badges->badge("terminal.desktop"), std::nullopt);
    EXPECT_EQ(label("viewer.desktop"), "3");
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes.back(), std::vector<std::string>{"terminal.desktop"});
}

} // namespace
} // namespace tarvello::platform
