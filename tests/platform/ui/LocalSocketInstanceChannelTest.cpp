#include "platform/ui/LocalSocketInstanceChannel.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/TestScheduler.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Only this user may connect.
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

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

TEST_F(LocalSocketInstanceChannelTest, WithoutARuntimeFolderTheSocketsLieInAPrivateFolder) {
    process->setEnvironmentValue("XDG_RUNTIME_DIR", "");
    process->setEnvironmentValue("XDG_CACHE_HOME", folder / "cache");
    const auto sockets = folder / "cache/co.morvane.Tarvello/instance";
    std::filesystem::create_directories(sockets);
    std::filesystem::permissions(sockets, std::filesystem::perms::all); // loose: tightened
    LocalSocketInstanceChannel receiver;
    std::vector<InstanceMessage> heard;
    auto token = receiver.observe(111, "co.example.request", "co.morvane.Tarvello",
                                  [&](const InstanceMessage& m) { heard.push_back(m); });
    EXPECT_TRUE(LocalSocketInstanceChannel::socketPath(111).starts_with(sockets + "/"));
    EXPECT_EQ(std::filesystem::status(sockets).permissions(), std::filesystem::perms::owner_all);
    LocalSocketInstanceChannel().post(111, message("A"));
    ASSERT_TRUE(turnUntil([&] { return heard.size() == 1; }, "the message"));

    // A file where the folder should be: nothing listens, and the log says why.
    process->setEnvironmentValue("XDG_CACHE_HOME", folder / "blocked");
    std::filesystem::create_directories(folder / "blocked/co.morvane.Tarvello");
    std::ofstream(folder / "blocked/co.morvane.Tarvello/instance") << "x";
    tarvello::testing::LogCapture log;
    LocalSocketInstanceChannel blocked;
    auto none = blocked.observe(222, "co.example.request", std::nullopt, [](const auto&) {});
    EXPECT_TRUE(log.contains("[Instances] cannot listen for other launches in " +
                             (folder / "blocked/co.morvane.Tarvello/instance") +
                             ": not a folder of this user"));
}

TEST_F(LocalSocketInstanceChannelTest, ConnectionsWithoutAMessageMakeOneLineAMinuteAndNoWarnings) {
    auto scheduler = TestScheduler::make();
    ScopedServiceOverride<Scheduler> installedScheduler{scheduler};
    static std::atomic<int> toolkitWarnings{0};
    toolkitWarnings = 0;
    auto previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtWarningMsg) {
                ++toolkitWarnings;
            }
        });
    tarvello::testing::LogCapture log;
    LocalSocketInstanceChannel receiver;
    auto token = receiver.observe(111, "co.example.request", std::nullopt, [](const auto&) {});
    auto path = QString::fromStdString(LocalSocketInstanceChannel::socketPath(111));
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int index = 0; index < 6; ++index) {
        auto& peer = *peers.emplace_back(std::make_unique<QLocalSocket>());
        peer.connectToServer(path);
        ASSERT_TRUE(peer.waitForConnected(1000));
        // Nothing, text that is no message, or more than any message.
        peer.write(index % 3 == 0 ? QByteArray()
                   : index % 3 == 1
                       ? QByteArray("not json")
                       : QByteArray(static_cast<qsizetype>(maximumInstanceMessageSize) + 10, ' '));
        peer.waitForBytesWritten(1000);
        peer.disconnectFromServer();
    }
    ASSERT_TRUE(turnUntil([&] { return receiver.refusedConnectionCount() == 6; }, "refusals"));
    scheduler->advance(59);
    EXPECT_TRUE(log.lines().empty());
    scheduler->advance(1);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[Instances] refused 6 connection(s) to the instance "
                                       "socket that carried no message of ours"});
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(toolkitWarnings, 0);
}

TEST_F(LocalSocketInstanceChannelTest, AMessageFromAnotherUserIsRefusedEvenThroughAnOpenedSocket) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to send as another user";
    }
    LocalSocketInstanceChannel receiver;
    std::vector<InstanceMessage> heard;
    auto token = receiver.observe(111, "co.example.request", std::nullopt,
                                  [&](const InstanceMessage& m) { heard.push_back(m); });
    auto path = LocalSocketInstanceChannel::socketPath(111);
    // Folder and socket opened to everyone: only the peer's credentials are left to refuse it.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::all);
    auto text = *encodeInstanceMessage(message("from nobody"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool sent =
            ::setgid(65534) == 0 && ::setuid(65534) == 0 && descriptor >= 0 &&
            ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not send";
    tarvello::testing::LogCapture log;
    ASSERT_TRUE(turnUntil([&] { return receiver.refusedConnectionCount() == 1; }, "the refusal"));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(log.contains("[Instances] refused a request from another user (uid 65534)"));
}

// A runtime folder others may enter, or another user's (one inherited through sudo), is no place
// for this user's sockets: the private folder is used.
TEST_F(LocalSocketInstanceChannelTest, ARuntimeFolderThatIsNotThisUsersAloneIsNotUsed) {
    process->setEnvironmentValue("XDG_CACHE_HOME", folder / "cache");
    const auto runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    process->setEnvironmentValue("XDG_RUNTIME_DIR", runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    EXPECT_TRUE(LocalSocketInstanceChannel::socketPath(7).starts_with(runtime + "/"));
    std::filesystem::permissions(runtime, std::filesystem::perms::all);
    EXPECT_TRUE(LocalSocketInstanceChannel::socketPath(7).starts_with(
        folder / "cache/co.morvane.Tarvello/instance/"));
    if (::geteuid() == 0) {
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
        EXPECT_TRUE(LocalSocketInstanceChannel::socketPath(7).starts_with(
            folder / "cache/co.morvane.Tarvello/instance/"));
    }
}

} // namespace
