#include "platform/sim/SimulatedWindowCapture.h"

#include <algorithm>
#include <cmath>

namespace tarvello::platform {

namespace {

// Beyond this a picture is not made: no display shows such a window.
constexpr double maximumPixelExtent = 16384;

void fillRect(CapturedImage& image, double x, double y, double width, double height,
              std::uint32_t color) {
    int left = std::clamp(static_cast<int>(std::lround(x)), 0, image.pixelWidth);
    int top = std::clamp(static_cast<int>(std::lround(y)), 0, image.pixelHeight);
    int right = std::clamp(static_cast<int>(std::lround(x + width)), 0, image.pixelWidth);
    int bottom = std::clamp(static_cast<int>(std::lround(y + height)), 0, image.pixelHeight);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            image
                .pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.pixelWidth) +
                        static_cast<std::size_t>(column)] = color;
        }
    }
}

} // namespace

SimulatedWindowCapture::SimulatedWindowCapture(std::shared_ptr<SimulatedWorld> world)
    : world_(std::move(world)) {}

const DispatchQueue& SimulatedWindowCapture::completionQueue() {
    static const DispatchQueue queue("co.morvane.Tarvello.simulated-screen-capture");
    return queue;
}

std::uint32_t SimulatedWindowCapture::fillColor(std::uint32_t windowNumber) {
    std::uint32_t mixed = windowNumber * 2654435761u;
    return 0xFF000000u | (mixed & 0x00FFFFFFu) | 0x00404040u;
}

void SimulatedWindowCapture::getShareableContent(bool excludeDesktopWindows,
                                                 bool onScreenWindowsOnly,
                                                 ContentCompletion completion) {
    std::optional<CaptureError> error;
    ShareableContent content;
    {
        std::lock_guard lock(mutex_);
        error = contentError_;
    }
    if (!error) {
        std::lock_guard lock(world_->mutex);
        for (const auto& [number, window] : world_->windows) {
            if ((onScreenWindowsOnly && !world_->isOnScreenLocked(window)) ||
                (excludeDesktopWindows && window.layer < 0)) {
                continue;
            }
            content.windows.push_back(ShareableWindow{number});
        }
    }
    completionQueue().async([completion = std::move(completion), content, error] {
        if (error) {
            completion(std::nullopt, error);
        } else {
            completion(content, std::nullopt);
        }
    });
}

void SimulatedWindowCapture::captureWindow(const ShareableWindow& window,
                                           const ScreenshotConfiguration& configuration,
                                           ImageCompletion completion) {
    std::optional<CaptureError> error;
    std::optional<CapturedImage> image;
    {
        std::lock_guard lock(mutex_);
        configurations_.push_back(configuration);
        error = captureError_;
        if (!error && !yieldsNoImage_) {
            std::lock_guard worldLock(world_->mutex);
            image = pictureLocked(window.windowID, configuration);
            if (!image) {
                error = CaptureError{"co.morvane.Tarvello.simulated-screen-capture", 1,
                                     "The window is not on screen."};
            }
        }
    }
    completionQueue().async([completion = std::move(completion), image = std::move(image), error] {
        completion(image, error);
    });
}

std::optional<CapturedImage>
SimulatedWindowCapture::pictureLocked(std::uint32_t number,
                                      const ScreenshotConfiguration& configuration) {
    auto* window = world_->windowLocked(number);
    if (!window || !world_->isOnScreenLocked(*window)) {
        return std::nullopt;
    }
    const auto& bounds = window->bounds;
    const auto* display = world_->displayUnderLocked(bounds);
    double scale = display ? display->setup.backingScaleFactor : 1;
    double width = std::round(bounds.width * scale);
    double height = std::round(bounds.height * scale);
    if (!(width >= 1 && height >= 1 && width <= maximumPixelExtent &&
          height <= maximumPixelExtent)) {
        return std::nullopt;
    }
    CapturedImage image{static_cast<int>(width), static_cast<int>(height), {}};
    image.pixels.assign(static_cast<std::size_t>(image.pixelWidth) *
                            static_cast<std::size_t>(image.pixelHeight),
                        fillColor(number));
    if (!configuration.ignoresShadows) {
        double band = shadowWidth * scale;
        fillRect(image, 0, 0, width, band, shadowColor);
        fillRect(image, 0, height - band, width, band, shadowColor);
        fillRect(image, 0, 0, band, height, shadowColor);
        fillRect(image, width - band, 0, band, height, shadowColor);
    }
    if (configuration.includesChildWindows) {
        for (const auto& [childNumber, child] : world_->windows) {
            if (child.parentWindow == number && world_->isOnScreenLocked(child)) {
                fillRect(image, (child.bounds.x - bounds.x) * scale,
                         (child.bounds.y - bounds.y) * scale, child.bounds.width * scale,
                         child.bounds.height * scale, childWindowColor);
            }
        }
    }
    return image;
}

void SimulatedWindowCapture::failShareableContent(std::optional<CaptureError> error) {
    std::lock_guard lock(mutex_);
    contentError_ = std::move(error);
}

void SimulatedWindowCapture::failCapture(std::optional<CaptureError> error) {
    std::lock_guard lock(mutex_);
    captureError_ = std::move(error);
}

void SimulatedWindowCapture::setCaptureYieldsNoImage(bool yieldsNoImage) {
    std::lock_guard lock(mutex_);
    yieldsNoImage_ = yieldsNoImage;
}

std::vector<ScreenshotConfiguration> SimulatedWindowCapture::configurations() const {
    std::lock_guard lock(mutex_);
    return configurations_;
}

} // namespace tarvello::platform
