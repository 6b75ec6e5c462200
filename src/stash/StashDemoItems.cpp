#include "stash/StashDemoItems.h"

#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

constexpr const char* demoSiteAddress = "https://tarvello.morvane.co";

StashItem makeDemoItem(std::string title, const char* symbol, StashItemPayload payload) {
    return StashItem{platform::UUID::random(), std::move(title), StashIcon::symbol(symbol),
                     std::move(payload), std::nullopt};
}

} // namespace

std::vector<StashItem> makeDemoStashItems(const std::optional<std::string>& contentFolder) {
    std::vector<StashItem> items;
    if (contentFolder) {
        auto path = platform::appendingPathComponent(*contentFolder, "Overview.png");
        items.push_back(makeDemoItem("Overview.png", "photo.fill",
                                     StashItemPayload::fileURL(platform::URL::fileURL(path))));
    }
    auto site = *platform::URL::parse(demoSiteAddress);
    items.push_back(makeDemoItem(site.host().value_or(""), "link", StashItemPayload::url(site)));
    items.push_back(
        makeDemoItem("Release checklist", "checklist",
                     StashItemPayload::string("Review screenshots, notes, and download metadata")));
    items.push_back(makeDemoItem(
        "Pricing notes", "text.alignleft",
        StashItemPayload::string("Keep the choices simple and the update policy clear")));
    return items;
}

} // namespace tarvello
