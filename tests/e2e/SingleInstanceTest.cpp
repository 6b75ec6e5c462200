#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"
#include "ThrowawayUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::ThrowawayUser;

namespace {

std::optional<std::string> instanceSocket(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".instance") {
            return entry.path().string();
        }
    }
    return std::nullopt;
}

bool hasInstanceSocket(const std::string& folder) {
    return instanceSocket(folder).has_value();
}

void chownAll(const std::string& folder, uid_t user, gid_t group) {
    ASSERT_EQ(::chown(folder.c_str(), user, group), 0) << folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    }
}

// Connects to the socket, retrying while it is bound but not listening yet, and sends a few
// bytes; false when no connection is taken. A receiver that refuses the peer may close before the
// bytes arrive.
bool connectAndSend(const std::string& path, const std::string& text,
                    std::future<ProgramResult>& receiver) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    while (receiver.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (descriptor < 0) {
            return false;
        }
        bool connected =
            ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected) {
            ::send(descriptor, text.data(), text.size(), MSG_NOSIGNAL);
        }
        ::close(descriptor);
        if (connected) {
            return true;
        }
    }
    return false;
}

// Ends the copy listening on an instance socket ("...-<uid>-<pid>.instance") at the end of the
// scope, unless it has ended: a failed check must not leave it running until its timeout.
class CopyStopper final {
public:
    CopyStopper(const std::string& socket, std::future<ProgramResult>& launch) : launch_(launch) {
        auto name = std::filesystem::path(socket).stem().string();
        pid_ = std::atoi(name.substr(name.rfind('-') + 1).c_str());
    }
    ~CopyStopper() {
        if (pid_ > 0 && launch_.valid() &&
            launch_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ::kill(pid_, SIGTERM);
        }
    }
    CopyStopper(const CopyStopper&) = delete;
    CopyStopper& operator=(const CopyStopper&) = delete;

private:
    std::future<ProgramResult>& launch_;
    pid_t pid_ = 0;
};

// Waits until the folder holds an instance socket or the launch ended (its timeout bounds this).
std::optional<std::string> awaitSocket(const std::string& folder,
                                       std::future<ProgramResult>& launch) {
    while (!hasInstanceSocket(folder) &&
           launch.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    }
    return instanceSocket(folder);
}

// Two normal launches of one installation, with their settings and sockets in a folder of the
// test's: the second hands its reopen to the first and leaves.
TEST(SingleInstanceTest, ASecondLaunchReopensTheFirstAndExits) {
    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), false);
    auto program = ownProgramPath(folder.path());

    const std::string served = "[Shell] serving a reopen request from a later launch\n";
    auto first = std::async(std::launch::async, [&] {
        return runProgram(
            program, {}, environment, 90,
            [&](const ProgramResult& soFar) {
                return soFar.standardOutput.find(served) != std::string::npos;
            },
            SIGTERM);
    });
    // Until the first serves its socket, or ends without (its timeout bounds this wait).
    while (!hasInstanceSocket(folder / "runtime") &&
           first.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    }
    if (!hasInstanceSocket(folder / "runtime")) {
        auto early = first.get();
        FAIL() << "the first launch ended without serving: " << early.standardOutput
               << early.standardError << runningCopies(program);
    }

    // The second launch must leave on its own; how fast depends on the machine's load, so only
    // its timeout bounds it here.
    auto second = runProgram(program, {}, environment, 90);
    EXPECT_EQ(second.exitCode, 0) << second.standardError << runningCopies(program);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.standardOutput.find("[Workspace] attached"), std::string::npos)
        << second.standardOutput;

    auto result = first.get();
    EXPECT_TRUE(result.stoppedWhenReady)
        << result.standardOutput << result.standardError << runningCopies(program);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_FALSE(hasInstanceSocket(folder / "runtime"));
}

// One executable, two users. The other user's copy starts first; root's launch starts its own
// copy rather than handing itself to the other user's or ending it, a later root launch is handed
// to root's copy alone, and a request from root on the other user's socket is refused by its
// credentials.
TEST(SingleInstanceTest, EachUserRunsItsOwnCopyAndNeverAsksOrEndsAnothers) {
    if (auto why = ThrowawayUser::whyNoneCanBeMade()) {
        GTEST_SKIP() << *why;
    }
    TemporaryFolder folder;
    ThrowawayUser other(folder / "other/home");
    ASSERT_TRUE(other.exists()) << other.problem();
    // The other user reaches the shared executable through the test's folder.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec);
    auto program = ownProgramPath(folder.path());
    auto rootEnvironment = normalRuntimeEnvironment(folder / "root", false);
    auto otherEnvironment = normalRuntimeEnvironment(folder / "other", false);
    std::filesystem::create_directories(folder / "other/home");
    otherEnvironment["HOME"] = folder / "other/home";
    chownAll(folder / "other", other.user(), other.group());
    std::filesystem::permissions(folder / "other", std::filesystem::perms::owner_all);

    const std::string served = "[Shell] serving a reopen request from a later launch\n";
    const std::string refused = "[Instances] refused a request from another user (uid 0)";
    auto othersCopy = std::async(std::launch::async, [&] {
        return runProgram(
            "/usr/bin/setpriv", other.runAs(program), otherEnvironment, 90,
            [&](const ProgramResult& soFar) {
                return soFar.standardOutput.find(refused) != std::string::npos;
            },
            SIGTERM);
    });
    auto othersSocket = awaitSocket(folder / "other/runtime", othersCopy);
    if (!othersSocket) {
        auto early = othersCopy.get();
        FAIL() << "the other user's copy ended without serving: " << early.standardOutput
               << early.standardError;
    }

    CopyStopper stopsOthersCopy(*othersSocket, othersCopy);

    auto rootsCopy = std::async(std::launch::async, [&] {
        return runProgram(
            program, {}, rootEnvironment, 90,
            [&](const ProgramResult& soFar) {
                return soFar.standardOutput.find(served) != std::string::npos;
            },
            SIGTERM);
    });
    if (!awaitSocket(folder / "root/runtime", rootsCopy)) {
        auto early = rootsCopy.get();
        FAIL() << "root's launch did not start its own copy: " << early.standardOutput
               << early.standardError << runningCopies(program);
    }
    // Handed to root's copy, the older copy of the other user notwithstanding.
    auto later = runProgram(program, {}, rootEnvironment, 90);
    EXPECT_EQ(later.exitCode, 0) << later.standardError << runningCopies(program);
    auto roots = rootsCopy.get();
    EXPECT_TRUE(roots.stoppedWhenReady)
        << roots.standardOutput << roots.standardError << runningCopies(program);
    EXPECT_EQ(roots.exitCode, 0) << roots.standardError;

    // Root could open the other user's socket; the other user's copy refuses what it sends.
    EXPECT_TRUE(connectAndSend(*othersSocket, "{}", othersCopy));
    auto others = othersCopy.get();
    EXPECT_TRUE(others.stoppedWhenReady) << others.standardOutput << others.standardError;
    EXPECT_EQ(others.exitCode, 0) << "the other user's copy was ended: " << others.standardError;
    EXPECT_EQ(others.standardOutput.find(served), std::string::npos) << others.standardOutput;
    EXPECT_EQ(others.standardOutput.find("handing this launch"), std::string::npos);
}

} // namespace
