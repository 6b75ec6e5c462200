#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

// What an application's icon shows; views turn it into an image. One value is shared by every
// holder and compared by identity, so a changed icon is a new object.
struct ApplicationIcon {
    enum class Kind { symbol, bundle };

    Kind kind = Kind::symbol;
    std::string name; // the system symbol's name, or the application's name
    std::optional<std::string> bundlePath{};
};

using ApplicationIconRef = std::shared_ptr<const ApplicationIcon>;

} // namespace tarvello::platform
