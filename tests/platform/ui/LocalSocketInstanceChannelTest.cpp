#include "platform/ui/LocalSocketInstanceChannel.h"
#include "platform/core/ProcessInfo.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <QApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello::platform;
using tarvello::testing::eventually;
using tarvello::testing::TemporaryFolder;

namespace {

class LocalSocketInstanceChannelTest : public ::testing::Test {
protected:
    LocalSocketInstanceChannelTest() {
        ensureApplication();
        process->setEnvironmentValue("XDG_RUNTIME_DIR", folder.path());
    }

    static InstanceMessage message(std::string identifier) {
        return {"co.example.request",
                "co.morvane.Tarvello",
                {{"requestIdentifier", std::move(identifier)}, {"pid", std::int64_t{12}}}};
    }
    bool turnUntil(const std::function<bool()>& done, std::string_view what) {
        return eventually(done, what, [] { QCoreApplication::processEvents(); });
    }

    TemporaryFolder folder;
    std::shared_ptr<FakeProcessInfo> process = std::make_shared<FakeProcessInfo>();
    ScopedServiceOverride<ProcessInfo> installed{process};
};

TEST_F(LocalSocketInstanceChannelTest, AMessageReachesTheAddressedProcessOnly) {
    LocalSocketInstanceChannel receiver;
    LocalSocketInstanceChannel sender;
    std::vector<InstanceMessage> heard;
    auto token = receiver.observe(111, "co.example.request", "co.morvane.Tarvello",
                                  [&](const InstanceMessage& m) { heard.push_back(m); });
    auto path = LocalSocketInstanceChannel::socketPath(111);
    EXPECT_TRUE(path.starts_with(folder.path() + "/co.morvane.Tarvello-"));
    EXPECT_TRUE(path.ends_with("-111.instance"));
    EXPECT_TRUE(std::filesystem::exists(path));

    sender.post(222, message("to nobody")); // nobody listens there: nothing waits long
    sender.post(111, message("A"));
    ASSERT_TRUE(turnUntil([&] { return heard.size() == 1; }, "the message"));
    EXPECT_EQ(heard.front(), message("A"));

    // More than one message's worth from a peer is dropped.
    QLocalSocket flood;
    flood.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(flood.waitForConnected(1000));
    QByteArray big(static_cast<qsizetype>(maximumInstanceMessageSize) + 10, ' ');
    flood.write(big);
    flood.waitForBytesWritten(1000);
    flood.disconnectFromServer();
    sender.post(111, message("B"));
    ASSERT_TRUE(turnUntil([&] { return heard.size() == 2; }, "the next message"));
    EXPECT_EQ(heard.back(), message("B"));

    token.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
