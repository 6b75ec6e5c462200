#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// What an application's icon shows; views turn it into an image. One value is shared by every
// holder and compared by identity, so a changed icon is a new object.
struct ApplicationIcon {
    // `named`: an icon of the desktop's icon theme by name, or a picture file by absolute path,
    // as a desktop entry gives it. `pixels`: the picture the application's window hands over.
    enum class Kind { symbol, bundle, named, pixels };

    Kind kind = Kind::symbol;
    std::string name; // the system symbol's name, the application's name, or the theme icon's
    std::optional<std::string> bundlePath{};
    // `pixels`: rows top to bottom, each pixel 0xAARRGGBB, not premultiplied.
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<std::uint32_t> pixels{};
};

using ApplicationIconRef = std::shared_ptr<const ApplicationIcon>;

} // namespace tarvello::platform
