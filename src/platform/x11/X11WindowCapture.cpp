#include "platform/x11/X11WindowCapture.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DesktopState.h"

#include <xcb/composite.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvello::platform {

namespace {

constexpr int maximumSide = 16384;

CaptureError errorOf(std::int64_t code, const char* description) {
    return CaptureError{X11WindowCapture::errorDomain, code, description};
}

// The window's ancestor that is a child of the root: the window manager's frame.
std::optional<xcb_window_t> topLevelOf(X11Connection& connection, xcb_window_t window) {
    for (int depth = 0; depth < 32; ++depth) {
        auto tree = takeReply(xcb_query_tree_reply(
            connection.xcb(), xcb_query_tree(connection.xcb(), window), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

std::uint32_t unpremultiplied(std::uint32_t pixel) {
    auto alpha = pixel >> 24;
    if (alpha == 0xFF || alpha == 0) {
        return alpha == 0 ? 0 : pixel;
    }
    auto channel = [&](int shift) {
        auto value = (pixel >> shift) & 0xFF;
        return std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha) << shift;
    };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace

X11WindowCapture::X11WindowCapture(std::shared_ptr<X11DesktopState> state)
    : state_(std::move(state)) {
    auto& connection = state_->connection();
    auto* xcb = connection.xcb();
    auto version = takeReply(
        xcb_composite_query_version_reply(xcb, xcb_composite_query_version(xcb, 0, 4), nullptr));
    hasComposite_ = version && (version->major_version > 0 || version->minor_version >= 2);
    if (hasComposite_) {
        xcb_composite_redirect_subwindows(xcb, connection.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        connection.flush();
    }
}

const DispatchQueue& X11WindowCapture::queue() {
    static const DispatchQueue queue("co.morvane.Tarvello.x11-screen-capture");
    return queue;
}

void X11WindowCapture::getShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                           ContentCompletion completion) {
    auto snapshot = state_->snapshot();
    ShareableContent content;
    for (auto id : snapshot->frontToBack()) {
        const auto& window = *snapshot->window(id);
        if ((onScreenWindowsOnly && !snapshot->isOnScreen(window)) ||
            (excludeDesktopWindows && window.type == X11WindowType::desktop)) {
            continue;
        }
        content.windows.push_back({id});
    }
    queue().async(
        [completion = std::move(completion), content] { completion(content, std::nullopt); });
}

void X11WindowCapture::captureWindow(const ShareableWindow& window, const ScreenshotConfiguration&,
                                     ImageCompletion completion) {
    queue().async(
        [weak = weak_from_this(), id = window.windowID, completion = std::move(completion)] {
            std::optional<CaptureError> error;
            std::optional<CapturedImage> image;
            if (auto self = weak.lock()) {
                image = self->capture(id, error);
            } else {
                error = errorOf(serverRefused, "The desktop is gone.");
            }
            completion(std::move(image), std::move(error));
        });
}

std::optional<CapturedImage> X11WindowCapture::capture(std::uint32_t id,
                                                       std::optional<CaptureError>& error) {
    auto snapshot = state_->snapshot();
    auto* window = snapshot->window(id);
    if (!window || !snapshot->isOnScreen(*window)) {
        error = errorOf(notOnScreen, "The window is not on screen.");
        return std::nullopt;
    }
    if (!hasComposite_) {
        error = errorOf(compositeMissing, "The X server cannot keep a window's own pixels.");
        return std::nullopt;
    }
    auto& connection = state_->connection();
    auto* xcb = connection.xcb();
    auto frame = topLevelOf(connection, id);
    if (!frame) {
        error = errorOf(notOnScreen, "The window is not on screen.");
        return std::nullopt;
    }
    auto pixmap = xcb_generate_id(xcb);
    auto named = xcb_composite_name_window_pixmap_checked(xcb, *frame, pixmap);
    auto geometryCookie = xcb_get_geometry(xcb, *frame);
    auto positionCookie = xcb_translate_coordinates(xcb, *frame, connection.root(), 0, 0);
    auto failure = takeReply(xcb_request_check(xcb, named));
    auto geometry = takeReply(xcb_get_geometry_reply(xcb, geometryCookie, nullptr));
    auto position = takeReply(xcb_translate_coordinates_reply(xcb, positionCookie, nullptr));
    if (failure || !geometry || !position) {
        if (!failure) {
            xcb_free_pixmap(xcb, pixmap);
        }
        error = errorOf(serverRefused, "The X server gave no picture of the window.");
        return std::nullopt;
    }
    // What a person sees of the window, within the frame's pixmap.
    auto visible = window->visibleFrame();
    int left = std::clamp(int(std::lround(visible.x - position->dst_x)), 0, int(geometry->width));
    int top = std::clamp(int(std::lround(visible.y - position->dst_y)), 0, int(geometry->height));
    int width = std::clamp(int(std::lround(visible.width)), 0, int(geometry->width) - left);
    int height = std::clamp(int(std::lround(visible.height)), 0, int(geometry->height) - top);
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide) {
        xcb_free_pixmap(xcb, pixmap);
        error = errorOf(notOnScreen, "The window is not on screen.");
        return std::nullopt;
    }
    auto picture = takeReply(xcb_get_image_reply(
        xcb,
        xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, std::int16_t(left), std::int16_t(top),
                      std::uint16_t(width), std::uint16_t(height), ~0u),
        nullptr));
    xcb_free_pixmap(xcb, pixmap);
    connection.flush();
    auto length = picture ? std::size_t(xcb_get_image_data_length(picture.get())) : 0;
    auto count = std::size_t(width) * std::size_t(height);
    // Depths of 24 and 32 bits keep a pixel in 32 bits, in the server's byte order.
    if (!picture || (picture->depth != 24 && picture->depth != 32) || length < count * 4) {
        error = errorOf(serverRefused, "The X server gave no picture of the window.");
        return std::nullopt;
    }
    CapturedImage image{width, height, std::vector<std::uint32_t>(count)};
    const auto* data = xcb_get_image_data(picture.get());
    bool bigEndian = xcb_get_setup(xcb)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (std::size_t index = 0; index < count; ++index) {
        const auto* bytes = data + index * 4;
        std::uint32_t pixel =
            bigEndian ? (std::uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3])
                      : (std::uint32_t(bytes[3]) << 24 | bytes[2] << 16 | bytes[1] << 8 | bytes[0]);
        image.pixels[index] = picture->depth == 24 ? (pixel | 0xFF000000u) : unpremultiplied(pixel);
    }
    return image;
}

} // namespace tarvello::platform
