#pragma once

#include "launcher/catalog/LauncherApplicationSource.h"
#include "platform/desktop/MetadataQuery.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvello {

// Application bundles as the metadata index finds them, each checked before it is listed: only
// finished applications that run here, none from inside other bundles, intermediate build
// folders, package caches or the trash, no background-only ones, each path once.
class LauncherBundleApplicationSource final : public LauncherApplicationSource {
public:
    static constexpr double notificationBatchingInterval = 0.25;
    static constexpr const char* predicate =
        "kMDItemContentTypeTree == \"com.apple.application-bundle\"";

    explicit LauncherBundleApplicationSource(std::shared_ptr<platform::MetadataIndex> index);

    void start(const std::vector<std::string>& scopes,
               std::function<void()> didFinishGathering) override;
    bool isStarted() const override { return query_->isStarted(); }
    bool isGathering() const override { return query_->isGathering(); }
    void stopLiveUpdates() override { query_->disableUpdates(); }
    void stop() override { query_->stop(); }
    std::vector<std::string> resultURLs() const override;
    std::vector<LauncherApplicationItem>
    validatedApplicationItems(const std::vector<std::string>& urls) override;

    // Paths the index never lists, matched in any letter case.
    static const std::vector<std::string>& excludedPathFragments();
    // The lexical tests of a resolved bundle path: extension, nesting, build folders, fragments.
    static bool passesPathRules(const std::string& path);

private:
    std::unique_ptr<platform::LiveMetadataQuery> query_;
};

} // namespace tarvello
