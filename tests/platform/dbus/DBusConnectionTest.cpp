#include "platform/dbus/DBusConnection.h"
#include "platform/dbus/PrivateBus.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvello::platform {
namespace {

using testing::FakeBusService;
using testing::PrivateBus;

class DBusConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureCoreApplication();
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        connection = DBusConnection::open(bus.address());
        ASSERT_TRUE(connection);
    }

    PrivateBus bus;
    std::shared_ptr<DBusConnection> connection;
};

// Echoes every call's arguments; "Silent" never answers.
std::optional<QDBusMessage> echo(const QDBusMessage& call) {
    if (call.member() == "Silent") {
        return std::nullopt;
    }
    if (call.member() == "Fail") {
        return call.createErrorReply("org.example.Error.Broken", "broken on purpose");
    }
    return call.createReply(call.arguments());
}

TEST_F(DBusConnectionTest, ArgumentsArriveTypedAndComeBackAsPlainValues) {
    FakeBusService service(bus.address(), "org.example.Echo", echo);
    ASSERT_TRUE(service.isRegistered());
    auto reply = connection->call(
        {"org.example.Echo",
         "/org/example",
         "org.example.Echo",
         "Echo",
         {true, std::int32_t{-7}, std::uint32_t{4000000000u}, std::int64_t{-1} << 40,
          std::uint64_t{1} << 63, 2.5, std::string("héllo"), DBusObjectPath{"/a/b"},
          std::vector<std::string>{"x", "y"}}},
        5);
    ASSERT_TRUE(reply.succeeded()) << reply.error->name;
    ASSERT_EQ(reply.values.size(), 9u);
    EXPECT_EQ(reply.values[0], DBusValue(true));
    EXPECT_EQ(reply.values[1].integer(), -7);
    EXPECT_EQ(reply.values[2].integer(), 4000000000);
    EXPECT_EQ(reply.values[3].integer(), -(std::int64_t{1} << 40));
    EXPECT_EQ(reply.values[4], DBusValue(std::uint64_t{1} << 63));
    EXPECT_EQ(reply.values[4].integer(), std::nullopt) << "does not fit a signed integer";
    EXPECT_EQ(reply.values[5].number(), 2.5);
    EXPECT_EQ(reply.values[6].text(), "héllo");
    EXPECT_EQ(reply.values[7], DBusValue(DBusObjectPath{"/a/b"}));
    EXPECT_EQ(reply.values[8], DBusValue(DBusValue::Array{std::string("x"), std::string("y")}));
}

TEST_F(DBusConnectionTest, StructuresKeepTheirTypesEmptyContainersToo) {
    std::string signature;
    FakeBusService service(bus.address(), "org.example.Echo", [&](const QDBusMessage& call) {
        signature = call.signature().toStdString();
        return std::optional(call.createReply(call.arguments()));
    });
    DBusStructure rule{{std::vector<std::int32_t>{1 << 12, 0}, std::int32_t(1),
                        std::map<std::string, std::string>{}, std::vector<std::int32_t>{},
                        std::vector<std::string>{}, false}};
    auto reply =
        connection->call({"org.example.Echo",
                          "/x",
                          "org.example.Echo",
                          "Echo",
                          {rule, DBusVariant{2.5}, std::map<std::string, std::string>{{"k", "v"}}}},
                         5);
    ASSERT_TRUE(reply.succeeded()) << reply.error->name;
    EXPECT_EQ(signature, "(aiia{ss}aiasb)va{ss}");
    ASSERT_EQ(reply.values.size(), 3u);
    auto* fields = reply.values[0].array();
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 6u);
    EXPECT_EQ((*fields)[0], DBusValue(DBusValue::Array{std::int64_t(1 << 12), std::int64_t(0)}));
    EXPECT_EQ(reply.values[1].number(), 2.5);
    EXPECT_EQ(reply.values[2].member("k")->text(), "v");
}

// Echo calls carrying their index, the one at `odd` calling `oddMethod` instead.
std::vector<DBusMethodCall> echoCalls(int count, int odd, const char* oddMethod) {
    std::vector<DBusMethodCall> calls;
    for (int index = 0; index < count; ++index) {
        calls.push_back({"org.example.Echo",
                         "/x",
                         "org.example.Echo",
                         index == odd ? oddMethod : "Echo",
                         {std::int32_t(index)}});
    }
    return calls;
}

TEST_F(DBusConnectionTest, CallsSentTogetherAnswerInTheirOrderAndFailAlone) {
    FakeBusService service(bus.address(), "org.example.Echo", echo);
    auto calls = echoCalls(50, 7, "Fail");
    auto replies = connection->callAll(calls, 5);
    ASSERT_EQ(replies.size(), calls.size());
    for (int index = 0; index < 50; ++index) {
        if (index == 7) {
            EXPECT_FALSE(replies[index].succeeded());
            continue;
        }
        ASSERT_TRUE(replies[index].succeeded());
        EXPECT_EQ(replies[index].values.front().integer(), index);
    }
}

TEST_F(DBusConnectionTest, CallsSentWithoutWaitingArriveInOrderBeforeALaterCall) {
    std::mutex mutex;
    std::vector<std::int64_t> received;
    FakeBusService service(bus.address(), "org.example.Echo", [&](const QDBusMessage& call) {
        std::lock_guard lock(mutex);
        received.push_back(call.arguments().value(0).toLongLong());
        return echo(call);
    });
    // A call never answered does not hold the sender either.
    auto calls = echoCalls(20, 3, "Silent");
    const auto sent = std::chrono::steady_clock::now();
    connection->sendAll(calls);
    auto reply = connection->call(
        {"org.example.Echo", "/x", "org.example.Echo", "Echo", {std::int32_t(20)}}, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
    ASSERT_TRUE(reply.succeeded());
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 21U);
    for (std::size_t index = 0; index < received.size(); ++index) {
        EXPECT_EQ(received[index], std::int64_t(index));
    }
}

TEST_F(DBusConnectionTest, NestedDictionariesAndVariantsAreUnwrapped) {
    FakeBusService service(bus.address(), "org.example.Props", [](const QDBusMessage& call) {
        QVariantMap inner{{"Level", QVariant::fromValue(uchar(42))}, {"Name", "Pad"}};
        if (call.member() == "Get") {
            return std::optional(call.createReply(QVariant::fromValue(QDBusVariant(inner))));
        }
        return std::optional(call.createReply(QVariant(inner)));
    });
    auto value =
        connection->property("org.example.Props", "/thing", "org.example.Thing", "Settings", 5);
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->member("Level"));
    EXPECT_EQ(value->member("Level")->integer(), 42);
    EXPECT_EQ(value->member("Name")->text(), "Pad");
    EXPECT_EQ(value->member("Other"), nullptr);
}

TEST_F(DBusConnectionTest, ErrorsTimeOutsAndMissingServicesAreReportedNotWaitedFor) {
    FakeBusService service(bus.address(), "org.example.Echo", echo);
    auto failed = connection->call({"org.example.Echo", "/x", "org.example.Echo", "Fail", {}}, 5);
    ASSERT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.error->name, "org.example.Error.Broken");
    EXPECT_EQ(failed.error->message, "broken on purpose");

    auto started = std::chrono::steady_clock::now();
    auto silent =
        connection->call({"org.example.Echo", "/x", "org.example.Echo", "Silent", {}}, 0.2);
    EXPECT_FALSE(silent.succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    auto missing = connection->call({"org.example.Nobody", "/x", "org.example.X", "Y", {}}, 5);
    ASSERT_FALSE(missing.succeeded());
    EXPECT_EQ(missing.error->name, "org.freedesktop.DBus.Error.ServiceUnknown");
    EXPECT_EQ(connection->property("org.example.Nobody", "/x", "a.b", "c", 5), std::nullopt);
}

TEST(DBusConnectionOpening, ABusThatIsNotThereIsUnavailable) {
    EXPECT_EQ(DBusConnection::open("unix:path=/nonexistent/tarvello-bus"), nullptr);
    EXPECT_EQ(DBusConnection::open("not an address"), nullptr);
}

// A bus whose daemon ended is known to have hung up once a call finds it gone; the question
// that never waits says so from then on.
TEST(DBusConnectionHangUp, ACallThatFindsTheBusGoneIsRemembered) {
    testing::ensureCoreApplication();
    std::optional<PrivateBus> bus(std::in_place);
    ASSERT_TRUE(bus->isRunning()) << "dbus-daemon did not start";
    auto connection = DBusConnection::open(bus->address());
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->wasLastSeenConnected());
    bus.reset();
    ASSERT_TRUE(testing::eventually(
        [&] {
            auto reply = connection->call({"org.freedesktop.DBus",
                                           "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus",
                                           "GetId",
                                           {}},
                                          0.2);
            return reply.error && reply.error->name == "org.freedesktop.DBus.Error.Disconnected";
        },
        "a call that finds the bus gone"));
    EXPECT_FALSE(connection->wasLastSeenConnected());
}

TEST_F(DBusConnectionTest, WatchedSignalsArriveUntilTheWatchGoes) {
    FakeBusService service(bus.address(), "org.example.Emitter", echo);
    std::mutex mutex;
    std::vector<DBusSignal> received;
    auto watch = connection->watchSignal(
        {"org.example.Emitter", "/org/example/lamp", "org.example.Lamp", "Switched"},
        [&](const DBusSignal& signal) {
            std::lock_guard lock(mutex);
            received.push_back(signal);
        });
    ASSERT_TRUE(watch);
    auto count = [&] {
        std::lock_guard lock(mutex);
        return received.size();
    };
    // Another path, interface or member is not this watch's.
    service.emitSignal("/org/example/other", "org.example.Lamp", "Switched", {true});
    service.emitSignal("/org/example/lamp", "org.example.Lamp", "Dimmed", {true});
    service.emitSignal("/org/example/lamp", "org.example.Lamp", "Switched", {true, 3});
    ASSERT_TRUE(testing::eventually([&] { return count() >= 1; }, "the signal"));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].path, "/org/example/lamp");
        ASSERT_EQ(received[0].arguments.size(), 2u);
        EXPECT_EQ(received[0].arguments[0].boolean(), true);
        EXPECT_EQ(received[0].arguments[1].integer(), 3);
    }

    watch.reset();
    service.emitSignal("/org/example/lamp", "org.example.Lamp", "Switched", {false});
    // A round trip through the bus orders the signal before the answer.
    connection->call({"org.example.Emitter", "/x", "org.example.Echo", "Echo", {}}, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(count(), 1u);
}

} // namespace
} // namespace tarvello::platform
