#include "platform/dbus/DBusBusProbe.h"

#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

namespace tarvello::testing {
namespace {

using namespace platform;

// A bus that takes connections and never says a word: the kernel queues the connections of a
// socket that listens and never accepts. `name` starting with a zero byte is an abstract one.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& name)
        : name_(name), socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), std::min(name.size(), sizeof address.sun_path));
        auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        listening_ = socket_ >= 0 &&
                     ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                     ::listen(socket_, 8) == 0;
    }
    ~SilentSocket() {
        ::close(socket_);
        if (name_.front() != '\0') {
            std::filesystem::remove(name_);
        }
    }
    bool listening() const { return listening_; }

private:
    std::string name_;
    int socket_;
    bool listening_ = false;
};

// The probe tells a bus that answers from one that is not there or says nothing, follows an
// address's entries in order as the library does, and leaves to the library the kinds of
// address it does not reach itself.
TEST(DBusBusProbeTest, TellsAnAnsweringBusFromAnAbsentOrSilentOneAndLeavesOtherKindsAlone) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto pid = std::to_string(::getpid());
    auto folder = std::filesystem::temp_directory_path();
    // A comma in the path: escaped in the address.
    SilentSocket silentPath((folder / ("tarvello-probe,silent-" + pid)).string());
    SilentSocket silentAbstract(std::string(1, '\0') + "tarvello-probe-silent-" + pid);
    ASSERT_TRUE(silentPath.listening() && silentAbstract.listening());
    const std::string absent = "unix:path=/nonexistent/tarvello-bus";

    DBusWaitCancel never;
    DBusWaitCancel cancelled;
    cancelled.cancel();
    struct Case {
        std::string address;
        const DBusWaitCancel& cancel; // the silent ones would wait for the library's 25 s
        DBusBusAnswer expected;
    };
    const Case cases[] = {
        {bus.address(), never, DBusBusAnswer::answers},
        {absent + ";" + bus.address(), never, DBusBusAnswer::answers},
        {absent, never, DBusBusAnswer::unreachable},
        {"unix:path=" + (folder / ("tarvello-probe%2csilent-" + pid)).string(), cancelled,
         DBusBusAnswer::silent},
        {"unix:abstract=tarvello-probe-silent-" + pid + ",guid=0123", cancelled,
         DBusBusAnswer::silent},
        {"tcp:host=localhost,port=1", never, DBusBusAnswer::unknown},
        {absent + ";autolaunch:", never, DBusBusAnswer::unknown},
        {"unix:runtime=yes", never, DBusBusAnswer::unknown},
        {"", never, DBusBusAnswer::unknown},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(probeBus(test.address, 25, test.cancel), test.expected) << test.address;
    }
}

// A cancel from another thread ends the wait, however long it was to be.
TEST(DBusBusProbeTest, ACancelFromAnotherThreadEndsTheWait) {
    auto name = std::string(1, '\0') + "tarvello-probe-held-" + std::to_string(::getpid());
    SilentSocket silent(name);
    ASSERT_TRUE(silent.listening());
    DBusWaitCancel cancel;
    auto probing = std::async(std::launch::async, [&] {
        return probeBus("unix:abstract=" + name.substr(1), 25, cancel);
    });
    cancel.cancel();
    // Far below the 25 s asked for.
    ASSERT_EQ(probing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(probing.get(), DBusBusAnswer::silent);
}

} // namespace
} // namespace tarvello::testing
