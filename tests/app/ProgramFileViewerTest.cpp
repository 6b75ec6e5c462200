#include "app/ProgramFileViewer.h"
#include "app/LauncherDesktopOpening.h"
#include "platform/dbus/PrivateBus.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <mutex>

using namespace tarvello;

namespace {

// The session bus of the test, with or without a file manager that takes what it is asked.
class ProgramFileViewerTest : public ::testing::Test {
protected:
    ProgramFileViewerTest() {
        tarvello::testing::ensureCoreApplication();
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            previousAddress = address;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    }
    ~ProgramFileViewerTest() override {
        previousAddress ? ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress->c_str(), 1)
                        : ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    std::unique_ptr<tarvello::testing::FakeBusService> fileManager(bool takes) {
        return std::make_unique<tarvello::testing::FakeBusService>(
            bus.address(), "org.freedesktop.FileManager1", [this, takes](const QDBusMessage& call) {
                std::lock_guard lock(mutex);
                asked << call.member();
                return std::optional(takes ? call.createReply()
                                           : call.createErrorReply("org.example.Refused", "no"));
            });
    }

    QStringList askedSoFar() {
        std::lock_guard lock(mutex);
        return asked;
    }

    tarvello::testing::TestEnvironment env;
    tarvello::testing::PrivateBus bus;
    std::optional<std::string> previousAddress;
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{handlers};
    std::mutex mutex;
    QStringList asked;
};

TEST_F(ProgramFileViewerTest, TheFileManagerIsAskedOnAQueueAndAFolderOpensWhereItRefuses) {
    ASSERT_TRUE(bus.isRunning());
    ProgramFileViewer viewer;
    EXPECT_FALSE(viewer.activateFileViewerSelecting({}));

    auto taking = fileManager(true);
    ASSERT_TRUE(taking->isRegistered());
    EXPECT_TRUE(viewer.activateFileViewerSelecting({"/home/me/Desktop/a.png"}));
    EXPECT_TRUE(askedSoFar().isEmpty()) << "the caller never waits for the bus";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(askedSoFar(), QStringList{"ShowItems"});
    EXPECT_TRUE(handlers->openedURLs().empty());

    taking.reset();
    auto refusing = fileManager(false);
    ASSERT_TRUE(refusing->isRegistered());
    EXPECT_TRUE(viewer.activateFileViewerSelecting({"/home/me/Desktop/b.png"}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(handlers->openedURLs(), std::vector<std::string>{"/home/me/Desktop"});
}

TEST_F(ProgramFileViewerTest, FileInformationFallsBackToShowingTheFileInItsFolder) {
    ASSERT_TRUE(bus.isRunning());
    auto viewer = std::make_shared<platform::RecordingFileViewer>();
    platform::ScopedServiceOverride<platform::FileViewer> installedViewer{viewer};
    auto opening = makeLauncherDesktopOpening(nullptr);

    auto refusing = fileManager(false);
    ASSERT_TRUE(refusing->isRegistered());
    EXPECT_TRUE(opening->showFileInformation("/home/me/notes.txt"));
    EXPECT_TRUE(askedSoFar().isEmpty()) << "the caller never waits for the bus";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(askedSoFar(), QStringList{"ShowItemProperties"});
    EXPECT_EQ(viewer->selections, std::vector<std::vector<std::string>>{{"/home/me/notes.txt"}});

    refusing.reset();
    auto taking = fileManager(true);
    ASSERT_TRUE(taking->isRegistered());
    EXPECT_TRUE(opening->showFileInformation("/home/me/other.txt"));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(viewer->selections.size(), 1u) << "shown by the file manager alone";
}

} // namespace
