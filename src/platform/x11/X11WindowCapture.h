#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/WindowCapture.h"

#include <memory>

namespace tarvello::platform {

class X11DesktopState;

// Window pictures from the X server: the window's own pixels through Composite's named pixmap
// of its frame, so whatever covers it does not show; the frame is cut to what a person sees of
// the window (its decorations, without a client-side shadow). The frames of the root window are
// redirected (automatically: the server still draws them) from the start, so their pixmaps are
// current when a picture is asked for. A minimised window or one on another desktop cannot be
// captured. Completions run on "co.morvane.Tarvello.x11-screen-capture".
class X11WindowCapture final : public WindowCapture,
                               public std::enable_shared_from_this<X11WindowCapture> {
public:
    explicit X11WindowCapture(std::shared_ptr<X11DesktopState> state);

    void getShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                             ContentCompletion completion) override;
    void captureWindow(const ShareableWindow& window, const ScreenshotConfiguration& configuration,
                       ImageCompletion completion) override;

    static const DispatchQueue& queue();
    static constexpr const char* errorDomain = "co.morvane.Tarvello.x11-screen-capture";
    static constexpr std::int64_t notOnScreen = 1;
    static constexpr std::int64_t compositeMissing = 2;
    static constexpr std::int64_t serverRefused = 3;

    // The picture now, on the calling thread.
    std::optional<CapturedImage> capture(std::uint32_t window, std::optional<CaptureError>& error);

private:
    std::shared_ptr<X11DesktopState> state_;
    bool hasComposite_ = false;
};

} // namespace tarvello::platform
