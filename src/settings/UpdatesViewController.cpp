#include "settings/UpdatesViewController.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/TarvelloDiagnostics.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "shell/SoftwareUpdateController.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr int labelToControls = 18;
constexpr int controlSpacing = 12;

} // namespace

UpdatesViewController::UpdatesViewController() {
    buildViews();
    rootView_.finishBuilding([this] { layoutSubviews(); }, [this] { refresh(); });
}

UpdatesViewController::~UpdatesViewController() = default;

void UpdatesViewController::buildViews() {
    auto* root = rootView_.get();
    // Cards first, so that they lie behind everything else.
    updatesSectionBackground_ = new SettingsSectionBackgroundView(root);
    diagnosticsSectionBackground_ = new SettingsSectionBackgroundView(root);
    updatesSectionLabel_ = new SettingsLabel("Updates", systemFont(13, FontWeight::semibold), root);
    diagnosticsSectionLabel_ =
        new SettingsLabel("Reporting", systemFont(13, FontWeight::semibold), root);
    diagnosticsReportingCheckbox_ =
        makeSettingsCheckbox("Share diagnostics and basic activity", root);
    automaticUpdatesCheckbox_ = makeSettingsCheckbox("Automatically check for updates", root);
    checkForUpdatesButton_ = makeSettingsButton("Check for Updates...", root);

    QObject::connect(automaticUpdatesCheckbox_, &QCheckBox::clicked, root,
                     [this] { toggleAutomaticUpdates(); });
    QObject::connect(checkForUpdatesButton_, &QPushButton::clicked, root,
                     [this] { checkForUpdates(); });
    QObject::connect(diagnosticsReportingCheckbox_, &QCheckBox::clicked, root,
                     [this] { toggleDiagnosticsReporting(); });
}

// Each section's label sits above its card; the update controls share one row, centred on
// each other.
void UpdatesViewController::layoutSubviews() {
    const int width = rootView_->width();
    const int inner = width - 2 * settingsPageMargin;
    auto placeLabel = [&](SettingsLabel& label, int top) {
        label.setGeometry(settingsPageMargin, top, inner, preferredSize(label).height());
        return top + label.height();
    };
    auto cardAround = [&](SettingsSectionBackgroundView& card, int top, int bottom) {
        card.setGeometry(settingsCardInset, top - settingsCardPadding,
                         width - 2 * settingsCardInset, bottom - top + 2 * settingsCardPadding);
    };

    int rowTop = placeLabel(*updatesSectionLabel_, settingsPageMargin) + labelToControls;
    auto checkbox = preferredSize(*automaticUpdatesCheckbox_);
    auto button = preferredSize(*checkForUpdatesButton_);
    const int rowHeight = std::max(checkbox.height(), button.height());
    checkbox.setWidth(std::min(checkbox.width(), inner - controlSpacing - button.width()));
    automaticUpdatesCheckbox_->setGeometry(settingsPageMargin,
                                           rowTop + (rowHeight - checkbox.height()) / 2,
                                           checkbox.width(), checkbox.height());
    checkForUpdatesButton_->setGeometry(settingsPageMargin + checkbox.width() + controlSpacing,
                                        rowTop + (rowHeight - button.height()) / 2, button.width(),
                                        button.height());
    const int rowBottom = rowTop + rowHeight;
    cardAround(*updatesSectionBackground_, rowTop, rowBottom);

    int reportingTop =
        placeLabel(*diagnosticsSectionLabel_, rowBottom + labelToControls) + labelToControls;
    auto reporting = preferredSize(*diagnosticsReportingCheckbox_);
    diagnosticsReportingCheckbox_->setGeometry(
        settingsPageMargin, reportingTop, std::min(reporting.width(), inner), reporting.height());
    cardAround(*diagnosticsSectionBackground_, reportingTop, reportingTop + reporting.height());
}

void UpdatesViewController::refresh() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    rootView_->update();
    refreshUpdateControls();
    diagnosticsReportingCheckbox_->setChecked(isDiagnosticsReportingEnabled());
    layoutSubviews();
}

void UpdatesViewController::refreshUpdateControls() {
    auto& updates = SoftwareUpdateController::shared();
    bool configured = updates.configurationIssues().empty();
    automaticUpdatesCheckbox_->setChecked(configured && updates.automaticChecksEnabled());
    automaticUpdatesCheckbox_->setEnabled(configured);
    checkForUpdatesButton_->setEnabled(configured);
}

void UpdatesViewController::toggleAutomaticUpdates() {
    SoftwareUpdateController::shared().setAutomaticallyChecksForUpdates(
        automaticUpdatesCheckbox_->isChecked());
    refreshUpdateControls();
}

void UpdatesViewController::checkForUpdates() {
    SoftwareUpdateController::shared().checkForUpdatesNow();
}

void UpdatesViewController::toggleDiagnosticsReporting() {
    platform::UserDefaults::standard().set(diagnosticsReportingEnabledKey,
                                           diagnosticsReportingCheckbox_->isChecked());
    TarvelloDiagnostics::shared().applyReportingPreference();
    diagnosticsReportingCheckbox_->setChecked(isDiagnosticsReportingEnabled());
}

} // namespace tarvello
