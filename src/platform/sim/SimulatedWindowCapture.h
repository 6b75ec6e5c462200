#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/WindowCapture.h"
#include "platform/sim/SimulatedWorld.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvello::platform {

// Screen capture of the simulated desktop. Only windows on screen can be captured; a window's
// picture is made up but always the same for the same window: its size times its display's
// scale, a fill of its own colour, its shadow as a dark band along the edges and its on-screen
// child windows (sheets) in white. There is no cursor to capture. Completions run on the queue
// "co.morvane.Tarvello.simulated-screen-capture".
class SimulatedWindowCapture final : public WindowCapture {
public:
    explicit SimulatedWindowCapture(std::shared_ptr<SimulatedWorld> world);

    void getShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                             ContentCompletion completion) override;
    void captureWindow(const ShareableWindow& window, const ScreenshotConfiguration& configuration,
                       ImageCompletion completion) override;

    // Scripting: listing windows fails (recording refused) or capturing fails with this error,
    // or a capture finishes without a picture; none restores the normal answer.
    void failShareableContent(std::optional<CaptureError> error);
    void failCapture(std::optional<CaptureError> error);
    void setCaptureYieldsNoImage(bool yieldsNoImage);
    std::vector<ScreenshotConfiguration> configurations() const;

    static const DispatchQueue& completionQueue();
    // The colour a window is filled with, and that of its shadow and child windows.
    static std::uint32_t fillColor(std::uint32_t windowNumber);
    static constexpr std::uint32_t shadowColor = 0x40000000;
    static constexpr std::uint32_t childWindowColor = 0xFFFFFFFF;
    // Logical points of the shadow band.
    static constexpr double shadowWidth = 8;

private:
    std::optional<CapturedImage> pictureLocked(std::uint32_t number,
                                               const ScreenshotConfiguration& configuration);

    std::shared_ptr<SimulatedWorld> world_;
    mutable std::mutex mutex_;
    std::optional<CaptureError> contentError_;
    std::optional<CaptureError> captureError_;
    bool yieldsNoImage_ = false;
    std::vector<ScreenshotConfiguration> configurations_;
};

} // namespace tarvello::platform
