#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// An error as the capture service reports it.
struct CaptureError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;

    bool operator==(const CaptureError&) const = default;
};

// A picture in pixels: rows top to bottom, each pixel 0xAARRGGBB, not premultiplied.
struct CapturedImage {
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth) +
                      static_cast<std::size_t>(x)];
    }
    bool operator==(const CapturedImage&) const = default;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableContent {
    std::vector<ShareableWindow> windows;
};

// How one window is captured.
struct ScreenshotConfiguration {
    bool showsCursor = false;
    bool ignoresShadows = false;
    bool ignoresClipping = true;
    bool includesChildWindows = true;
    int displayIntent = 1;
    int dynamicRange = 0; // standard dynamic range
};

// The screen-capture service: which windows can be captured now, and one window's picture.
// Completions run on a queue of the service's own, never the caller's.
class WindowCapture {
public:
    using ContentCompletion = std::function<void(std::optional<ShareableContent> content,
                                                 std::optional<CaptureError> error)>;
    using ImageCompletion = std::function<void(std::optional<CapturedImage> standardRangeImage,
                                               std::optional<CaptureError> error)>;

    virtual ~WindowCapture() = default;

    virtual void getShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                     ContentCompletion completion) = 0;
    // Captures the window alone, independent of the desktop behind it.
    virtual void captureWindow(const ShareableWindow& window,
                               const ScreenshotConfiguration& configuration,
                               ImageCompletion completion) = 0;

    // Throws std::logic_error when none is installed.
    static WindowCapture& current();
    static ServiceSlot<WindowCapture>& serviceSlot();
};

} // namespace tarvello::platform
