#include "platform/x11/X11RootPicture.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvello::platform {

std::optional<CapturedImage> rootPictureOf(const std::string& display) {
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.c_str(), nullptr), &xcb_disconnect);
    auto* xcb = connection.get();
    if (xcb_connection_has_error(xcb)) {
        return std::nullopt;
    }
    const auto* setup = xcb_get_setup(xcb);
    const auto* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) {
        return std::nullopt;
    }
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> picture(
        xcb_get_image_reply(xcb,
                            xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          std::uint16_t(width), std::uint16_t(height), ~0u),
                            nullptr),
        &std::free);
    const auto count = std::size_t(width) * std::size_t(height);
    if (!picture || (picture->depth != 24 && picture->depth != 32) ||
        std::size_t(xcb_get_image_data_length(picture.get())) < count * 4) {
        return std::nullopt;
    }
    CapturedImage image{width, height, std::vector<std::uint32_t>(count)};
    const auto* data = xcb_get_image_data(picture.get());
    const bool bigEndian = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (std::size_t index = 0; index < count; ++index) {
        const auto* bytes = data + index * 4;
        std::uint32_t pixel =
            bigEndian ? (std::uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3])
                      : (std::uint32_t(bytes[3]) << 24 | bytes[2] << 16 | bytes[1] << 8 | bytes[0]);
        // The root has no transparency to keep.
        image.pixels[index] = pixel | 0xFF000000u;
    }
    return image;
}

} // namespace tarvello::platform
