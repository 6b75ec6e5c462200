#pragma once

#include "launcher/catalog/LauncherRuntimeProcessIdentity.h"

#include <optional>
#include <string>
#include <variant>

namespace tarvello {

// What a Launcher application entry opens or activates. File URLs are carried as absolute
// file-system paths throughout the catalog.
class LauncherApplicationTarget {
public:
    // An installed application without a URL yet, so that items can live in containers.
    LauncherApplicationTarget() = default;

    // The bundle as its producer gave it, not canonicalized.
    static LauncherApplicationTarget installedApplication(std::string applicationURL) {
        return LauncherApplicationTarget(
            Payload(std::in_place_index<0>, std::move(applicationURL)));
    }
    // A running Wine process that owns windows but has no application bundle.
    static LauncherApplicationTarget bundlelessWine(LauncherRuntimeProcessIdentity identity) {
        return LauncherApplicationTarget(Payload(std::in_place_index<1>, std::move(identity)));
    }

    bool isInstalledApplication() const { return payload_.index() == 0; }
    bool isBundlelessWine() const { return payload_.index() == 1; }

    // The payload of the matching case; null for the other.
    const std::string* installedApplicationURL() const { return std::get_if<0>(&payload_); }
    const LauncherRuntimeProcessIdentity* runtimeProcessIdentity() const {
        return std::get_if<1>(&payload_);
    }

    bool operator==(const LauncherApplicationTarget&) const = default;

private:
    using Payload = std::variant<std::string, LauncherRuntimeProcessIdentity>;
    explicit LauncherApplicationTarget(Payload payload) : payload_(std::move(payload)) {}

    Payload payload_;
};

} // namespace tarvello
