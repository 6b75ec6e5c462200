#include "platform/x11/X11AtSpiLink.h"
#include "platform/core/Scheduler.h"
#include "platform/core/TestScheduler.h"
#include "platform/dbus/PrivateBus.h"

#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

// A session bus that takes every connection and never says a word, as a hung bus daemon does.
class SilentBus {
public:
    SilentBus()
        : path_(std::filesystem::temp_directory_path() /
                ("tarvello-silent-bus-" + std::to_string(::getpid()))) {
        std::filesystem::remove(path_);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
        listening_ =
            listener_ >= 0 && ::pipe2(stop_, O_CLOEXEC) == 0 &&
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 8) == 0;
        if (listening_) {
            thread_ = std::thread([this] { hold(); });
        }
    }
    ~SilentBus() { stop(); }

    bool listening() const { return listening_; }
    std::string address() const { return "unix:path=" + path_; }

    // Waits until someone connected and every connection taken was hung up by its client; false
    // after `seconds`.
    bool waitForConnection(double seconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return taken_ > 0; });
    }
    bool waitForEveryHangUp(double seconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return taken_ > 0 && hungUp_ == taken_; });
    }

    // Hangs up on everyone: a connection under way fails at once.
    void stop() {
        if (thread_.joinable()) {
            [[maybe_unused]] auto written = ::write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {listener_, stop_[0], stop_[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        listener_ = stop_[0] = stop_[1] = -1;
        std::filesystem::remove(path_);
    }

private:
    // Reads what clients send, answers nothing, and notes who hangs up.
    void hold() {
        std::vector<int> held;
        while (true) {
            std::vector<pollfd> watched = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            for (int client : held) {
                watched.push_back({client, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0 || watched[1].revents) {
                break;
            }
            for (std::size_t i = 2; i < watched.size(); ++i) {
                char unread[256];
                if (watched[i].revents && ::read(watched[i].fd, unread, sizeof unread) <= 0) {
                    ::close(watched[i].fd);
                    std::erase(held, watched[i].fd);
                    std::lock_guard lock(mutex_);
                    ++hungUp_;
                    changed_.notify_all();
                }
            }
            if (watched[0].revents) {
                if (int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                    client >= 0) {
                    held.push_back(client);
                    std::lock_guard lock(mutex_);
                    ++taken_;
                    changed_.notify_all();
                }
            }
        }
        for (int client : held) {
            ::close(client);
        }
    }

    std::string path_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    bool listening_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int taken_ = 0;
    int hungUp_ = 0;
};

// The program asks whether it is trusted on the main thread before its first bar: a bus that
// takes the connection and never answers holds the first attempt for the D-Bus library's own
// timeout, far longer than the main thread may wait. It waits a quarter second once, not the
// messaging timeout, and then answers at once: no answer yet while the attempt goes on.
TEST(X11AtSpiLinkTest, TheMainThreadWaitsForASilentBusOnceAndBriefly) {
    SilentBus silent;
    ASSERT_TRUE(silent.listening());
    auto scheduler = std::make_shared<TestScheduler>();
    ScopedScheduler installed{scheduler};
    X11AtSpiLink link({silent.address(), 2.0}, [](const std::shared_ptr<AtSpiBus>&) {});
    // The attempt ends when the bus hangs up, before the link waits for it to end.
    struct HangUpFirst {
        SilentBus& bus;
        ~HangUpFirst() { bus.stop(); }
    } hangUpFirst{silent};

    link.connectInBackground();
    auto& clock = scheduler->clock();
    const auto start = clock.uptime();
    EXPECT_EQ(link.trust(), std::nullopt);
    EXPECT_DOUBLE_EQ(clock.uptime() - start, 0.25);
    // The attempt still hangs; later questions do not wait for it.
    EXPECT_EQ(link.trust(), std::nullopt);
    EXPECT_FALSE(link.isTrusted());
    EXPECT_EQ(link.bus(), nullptr);
    EXPECT_DOUBLE_EQ(clock.uptime() - start, 0.25);
}

// Quitting while an attempt waits for a bus that never speaks: the wait is cut short, the
// attempt's connection closed, and nothing waits for the D-Bus library's 25 s.
TEST(X11AtSpiLinkTest, QuittingCutsShortAnAttemptHeldByASilentBus) {
    SilentBus silent;
    ASSERT_TRUE(silent.listening());
    auto link = std::make_unique<X11AtSpiLink>(X11AtSpiLink::Options{silent.address(), 2.0},
                                               [](const std::shared_ptr<AtSpiBus>&) {});
    link->connectInBackground();
    ASSERT_TRUE(silent.waitForConnection(20));

    auto ended = std::async(std::launch::async, [&] { link.reset(); });
    // Far below the library's wait, far above a loaded machine's pause.
    if (ended.wait_for(std::chrono::seconds(12)) != std::future_status::ready) {
        silent.stop(); // lets the held attempt end, so that the test does
        ended.wait();
        FAIL() << "the link waited for the silent bus";
    }
    EXPECT_TRUE(silent.waitForEveryHangUp(20)) << "a connection to the silent bus was kept open";
}

// A desktop without an accessibility bus is looked at again every 5 s: the log says so once.
TEST(X11AtSpiLinkTest, NoBusIsLoggedOnceHoweverOftenItIsLookedFor) {
    auto scheduler = std::make_shared<TestScheduler>();
    ScopedScheduler installed{scheduler};
    LogCapture log;
    X11AtSpiLink link({"unix:path=/nonexistent/tarvello-no-bus", 1.0},
                      [](const std::shared_ptr<AtSpiBus>&) {});
    for (int second = 0; second <= 60; second += 5) {
        link.connectInBackground();
        // Another thread waits for the attempt to end, as a background caller does.
        std::async(std::launch::async, [&] { return link.bus(); }).get();
        scheduler->advance(5);
    }
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("no accessibility bus answers") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_TRUE(link.hasNoBus());
    EXPECT_EQ(link.trust(), false);
}

// A session of the test's own whose launcher names an accessibility bus with a registry that
// answers everything.
class X11AtSpiLinkThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(session.isRunning() && accessibility.isRunning());
        registry.emplace(
            accessibility.address(), "org.a11y.atspi.Registry",
            [](const QDBusMessage& call) { return std::optional(call.createReply()); });
        launcher = makeLauncher();
        ASSERT_TRUE(registry->isRegistered() && launcher->isRegistered());
    }

    std::unique_ptr<FakeBusService> makeLauncher() {
        return std::make_unique<FakeBusService>(
            session.address(), "org.a11y.Bus", [this](const QDBusMessage& call) {
                if (call.member() == "GetAddress") {
                    return std::optional(
                        call.createReply(QString::fromStdString(accessibility.address())));
                }
                return std::optional(call.createReply(QVariant::fromValue(QDBusVariant(true))));
            });
    }

    void switchToolkitsOff() {
        QVariantMap changed{{"IsEnabled", false}};
        launcher->emitSignal("/org/a11y/bus", "org.freedesktop.DBus.Properties",
                             "PropertiesChanged",
                             {QString("org.a11y.Status"), changed, QStringList()});
    }

    PrivateBus session;
    PrivateBus accessibility;
    std::optional<FakeBusService> registry;
    std::unique_ptr<FakeBusService> launcher;
};

// A new launcher takes the bus's name while the bus in use hangs without answering: the link
// asks that bus whether it still answers, which may take the whole timeout, but neither the
// session's next word (toolkits switched off) nor the link's end waits for that question.
TEST_F(X11AtSpiLinkThreads, ABusSlowToAnswerAfterItsNameMovedHoldsNeitherTheSessionNorTheEnd) {
    constexpr double pingTimeout = 8.0;
    auto link = std::make_unique<X11AtSpiLink>(
        X11AtSpiLink::Options{session.address(), pingTimeout}, [](const auto&) {});
    link->connectInBackground();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (link->trust() != true && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(link->trust(), true);

    // The bus in use stops answering; it goes on once the test ends, whatever its outcome.
    ASSERT_EQ(::kill(accessibility.processIdentifier(), SIGSTOP), 0);
    struct GoOn {
        int process;
        ~GoOn() { ::kill(process, SIGCONT); }
    } goOn{accessibility.processIdentifier()};
    launcher.reset();
    launcher = makeLauncher();
    ASSERT_TRUE(launcher->isRegistered());
    switchToolkitsOff();

    // The session delivers its words in order: the switch is heard after the name moved.
    auto heard = std::chrono::steady_clock::now();
    while (link->trust() != false &&
           std::chrono::steady_clock::now() - heard < std::chrono::duration<double>(pingTimeout)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto tookToHear = std::chrono::steady_clock::now() - heard;
    EXPECT_EQ(link->trust(), false);
    EXPECT_LT(tookToHear, std::chrono::duration<double>(pingTimeout / 4));

    auto ended = std::async(std::launch::async, [&] { link.reset(); });
    EXPECT_EQ(ended.wait_for(std::chrono::duration<double>(pingTimeout / 4)),
              std::future_status::ready)
        << "the link's end waited for the question to the silent bus";
    ::kill(accessibility.processIdentifier(), SIGCONT);
    ended.wait();
}

} // namespace
} // namespace tarvello::testing
