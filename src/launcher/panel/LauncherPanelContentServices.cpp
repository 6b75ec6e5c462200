#include "launcher/panel/LauncherPanelContentServices.h"

#include "launcher/files/LauncherFileSearchController.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {
namespace {

class StandardContentServices final : public LauncherPanelContentServices {
public:
    bool searchFiles(const std::string& text, FileDelivery onNameResults,
                     FileDelivery onContentResults) override {
        return fileSearch_->search(text, std::move(onNameResults), std::move(onContentResults));
    }
    void cancelFileSearch() override { fileSearch_->cancel(); }
    void refreshApplicationIndex(LauncherApplicationIndex::Completion completion) override {
        LauncherApplicationIndex::shared().refreshIfNeeded(std::move(completion));
    }
    void cancelApplicationIndexCompletions() override {
        LauncherApplicationIndex::shared().cancelPendingCompletions();
    }
    bool isDemoMode() const override { return isDemoModeEnabled(); }
    // Until the program wires the workspace in, the flag lives here.
    bool areLauncherBadgesVisible() const override { return badgesVisible_; }
    void setLauncherBadgesVisible(bool visible) override { badgesVisible_ = visible; }

private:
    std::shared_ptr<LauncherFileSearchController> fileSearch_ =
        LauncherFileSearchController::make();
    bool badgesVisible_ = false;
};

} // namespace

std::shared_ptr<LauncherPanelContentServices> LauncherPanelContentServices::standard() {
    return std::make_shared<StandardContentServices>();
}

} // namespace tarvello
