#pragma once

#include "platform/desktop/Thumbnailer.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// What a Stash row or menu draws for an item or an application; the views turn it into a
// picture. Nothing here reads a file or an icon.
struct StashIcon {
    enum class Kind { symbol, fileIcon, applicationIcon, thumbnail };

    Kind kind = Kind::symbol;
    std::string symbolName{};
    // Drawn when the system has no `symbolName`.
    std::optional<std::string> fallbackSymbolName{};
    std::string path{}; // the file, or the application bundle (desktop entry)
    std::shared_ptr<const platform::Thumbnail> thumbnail{};
    double pointSize = 0; // 0: the size the view gives it

    static StashIcon symbol(std::string name,
                            std::optional<std::string> fallbackName = std::nullopt) {
        return {Kind::symbol, std::move(name), std::move(fallbackName)};
    }
    static StashIcon fileIcon(std::string path) {
        return {Kind::fileIcon, {}, std::nullopt, std::move(path)};
    }
    static StashIcon applicationIcon(std::string path, double pointSize = 0) {
        return {Kind::applicationIcon, {}, std::nullopt, std::move(path), nullptr, pointSize};
    }
    static StashIcon thumbnailImage(platform::Thumbnail image) {
        return {Kind::thumbnail,
                {},
                std::nullopt,
                {},
                std::make_shared<const platform::Thumbnail>(std::move(image))};
    }
};

} // namespace tarvello
