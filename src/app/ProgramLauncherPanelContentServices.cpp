#include "app/ProgramLauncherPanelContentServices.h"

#include "keyboard/KeyboardLayerServices.h"
#include "workspace/Workspace.h"

namespace tarvello {
namespace {

class ProgramContentServices final : public LauncherPanelContentServices {
public:
    explicit ProgramContentServices(std::shared_ptr<ApplicationControl> application)
        : application_(std::move(application)) {}

    bool searchFiles(const std::string& text, FileDelivery onNameResults,
                     FileDelivery onContentResults) override {
        return standard_->searchFiles(text, std::move(onNameResults), std::move(onContentResults));
    }
    void cancelFileSearch() override { standard_->cancelFileSearch(); }
    void refreshApplicationIndex(LauncherApplicationIndex::Completion completion) override {
        standard_->refreshApplicationIndex(std::move(completion));
    }
    void cancelApplicationIndexCompletions() override {
        standard_->cancelApplicationIndexCompletions();
    }
    bool isDemoMode() const override { return standard_->isDemoMode(); }
    void beep() override {
        if (application_)
            application_->beep();
    }
    bool areLauncherBadgesVisible() const override {
        return Workspace::shared().areLauncherBadgesVisible;
    }
    void setLauncherBadgesVisible(bool visible) override {
        Workspace::shared().areLauncherBadgesVisible = visible;
    }
    void reevaluateAutomaticEntry() override {
        KeyboardLayerServices::current().focusTracker->reevaluateAutomaticEntry();
    }

private:
    std::shared_ptr<LauncherPanelContentServices> standard_ =
        LauncherPanelContentServices::standard();
    std::shared_ptr<ApplicationControl> application_;
};

} // namespace

std::shared_ptr<LauncherPanelContentServices>
makeProgramLauncherPanelContentServices(std::shared_ptr<ApplicationControl> application) {
    return std::make_shared<ProgramContentServices>(std::move(application));
}

} // namespace tarvello
