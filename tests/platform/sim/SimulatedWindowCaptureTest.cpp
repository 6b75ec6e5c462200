#include "platform/core/DispatchQueue.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

// A 400 x 300 window with a 100 x 50 sheet, a minimised window and a window on another Space.
class SimulatedWindowCaptureTest : public ::testing::Test {
protected:
    SimulatedWindowCaptureTest() {
        sim->addDisplay(DisplaySetup{.id = 1,
                                     .bounds = {0, 0, 1440, 900},
                                     .backingScaleFactor = 2,
                                     .spaces = {{.id = 1}, {.id = 2}}});
        sim->launchApplication(ApplicationSetup{
            .processIdentifier = 501,
            .windows = {WindowSetup{.number = 11, .frame = {100, 100, 400, 300}},
                        WindowSetup{.number = 12, .frame = {150, 120, 100, 50}, .parentWindow = 11},
                        WindowSetup{.number = 13, .minimized = true},
                        WindowSetup{.number = 14, .spaces = {2}}}});
    }

    std::optional<CapturedImage> capture(std::uint32_t number,
                                         ScreenshotConfiguration configuration = {}) {
        std::optional<CapturedImage> image;
        std::optional<CaptureError> error;
        bool onMainThread = true;
        sim->windowCapture()->captureWindow(
            ShareableWindow{number}, configuration,
            [&](std::optional<CapturedImage> answer, std::optional<CaptureError> failure) {
                onMainThread = MainQueue::isMainThread();
                image = std::move(answer);
                error = std::move(failure);
            });
        env.scheduler().runUntilIdle();
        EXPECT_FALSE(onMainThread);
        lastError = error;
        return image;
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    std::optional<CaptureError> lastError;
};

TEST_F(SimulatedWindowCaptureTest, OnlyOnScreenWindowsAreShareableUnlessRecordingIsRefused) {
    std::vector<std::uint32_t> listed;
    std::optional<CaptureError> error;
    auto list = [&] {
        listed.clear();
        sim->windowCapture()->getShareableContent(
            false, true,
            [&](std::optional<ShareableContent> content, std::optional<CaptureError> failure) {
                error = failure;
                for (const auto& window : content ? content->windows : ShareableContent{}.windows) {
                    listed.push_back(window.windowID);
                }
            });
        env.scheduler().runUntilIdle();
    };
    list();
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{11, 12}));
    CaptureError refused{"co.example.capture", -3801, "Recording is not allowed."};
    sim->windowCapture()->failShareableContent(refused);
    list();
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(error, refused);
}

TEST_F(SimulatedWindowCaptureTest, APictureHasTheWindowsPixelSizeWithShadowAndSheet) {
    auto image = capture(11);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth, 800);
    EXPECT_EQ(image->pixelHeight, 600);
    EXPECT_EQ(image->pixels.size(), 800u * 600u);
    EXPECT_EQ(image->pixel(0, 0), SimulatedWindowCapture::shadowColor);
    EXPECT_EQ(image->pixel(400, 500), SimulatedWindowCapture::fillColor(11));
    EXPECT_EQ(image->pixel(150, 70), SimulatedWindowCapture::childWindowColor); // the sheet
    EXPECT_EQ(capture(11), image);                                              // always the same

    auto plain =
        capture(11, ScreenshotConfiguration{.ignoresShadows = true, .includesChildWindows = false});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixel(0, 0), SimulatedWindowCapture::fillColor(11));
    EXPECT_EQ(plain->pixel(150, 70), SimulatedWindowCapture::fillColor(11));
    EXPECT_EQ(sim->windowCapture()->configurations().size(), 3u);
}

TEST_F(SimulatedWindowCaptureTest, ACaptureFailsOrFinishesWithoutAPicture) {
    EXPECT_FALSE(capture(13)); // minimised
    EXPECT_TRUE(lastError);
    EXPECT_FALSE(capture(14)); // on a Space not shown
    CaptureError failed{"co.example.capture", 7, "The capture stopped."};
    sim->windowCapture()->failCapture(failed);
    EXPECT_FALSE(capture(11));
    EXPECT_EQ(lastError, failed);
    sim->windowCapture()->failCapture(std::nullopt);
    sim->windowCapture()->setCaptureYieldsNoImage(true);
    EXPECT_FALSE(capture(11));
    EXPECT_FALSE(lastError);
}

} // namespace
