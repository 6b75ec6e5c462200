#include "settings/InitialSetupViewController.h"

#include "bar/BarPanel.h"
#include "foundation/TarvelloPalette.h"
#include "launcher/commands/LauncherFileManagerName.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/FileViewer.h"
#include "platform/linux/LinuxStandInApplications.h"
#include "runtime/MainBundle.h"
#include "settings/DesktopDockPresence.h"
#include "settings/InitialSetupPresentation.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsWindowMode.h"

#include <QPushButton>

#include <algorithm>

namespace tarvello {

namespace Text = InitialSetupPresentation;
using platform::FontWeight;
using platform::systemFont;

namespace {

SettingsLabel* secondaryLabel(std::string_view text, double size, int lines, QWidget* parent) {
    auto* label = new SettingsLabel(text, systemFont(size), parent);
    label->setTextColor(TarvelloPalette::secondaryLabelColor());
    label->setMaximumLines(lines);
    return label;
}

// Height of a view at `width`, as a laid-out view takes it.
int heightAt(const QWidget& view, int width) {
    if (view.hasHeightForWidth()) {
        return view.heightForWidth(width);
    }
    return view.sizeHint().isValid() ? view.sizeHint().height() : view.height();
}

} // namespace

InitialSetupViewController::InitialSetupViewController(SettingsServices services)
    : services_(std::move(services)), rootView_(SettingsContentView::initialSetupSize) {
    buildViews();
    rootView_.refreshWhenApplicationBecomesActive([this] { refresh(); });
    rootView_.finishBuilding([this] { layoutSubviews(); }, [this] { refresh(); });
}

InitialSetupViewController::~InitialSetupViewController() = default;

void InitialSetupViewController::buildViews() {
    auto* root = rootView_.get();
    // Cards first, so that they lie behind everything else.
    modeSectionBackground_ = new SettingsSectionBackgroundView(root);
    permissionSectionBackground_ = new SettingsSectionBackgroundView(root);
    welcomeTitleLabel_ =
        new SettingsLabel(Text::welcomeTitle, systemFont(24, FontWeight::semibold), root);
    welcomeDescriptionLabel_ = secondaryLabel(Text::welcomeDescription, 13, 2, root);
    modeTitleLabel_ =
        new SettingsLabel(Text::modeTitle, systemFont(13, FontWeight::semibold), root);
    runModeControl_ = new SegmentedControl({{std::string(Text::barSegmentLabel), 132},
                                            {std::string(Text::dockLauncherSegmentLabel), 168}},
                                           root);
    runModeControl_->setAccessibleName(qText(Text::modeTitle));
    runModeControl_->onAction = [this] { changeRunMode(); };
    modeDescriptionLabel_ = secondaryLabel("", 12, 2, root);
    dockSetupRow_ = new QWidget(root);
    dockSetupLabel_ = secondaryLabel("", 12, 2, dockSetupRow_);
    showAppInFinderButton_ = makeSettingsButton("", dockSetupRow_, ControlSize::small);
    QObject::connect(showAppInFinderButton_, &QPushButton::clicked, root,
                     [this] { showAppInFinder(); });
    permissionTitleLabel_ =
        new SettingsLabel(Text::permissionTitle, systemFont(13, FontWeight::semibold), root);
    accessibilityLabel_ =
        new SettingsLabel(Text::accessibilityTitle, systemFont(13, FontWeight::medium), root);
    accessibilityStatusLabel_ = new SettingsLabel("", systemFont(12, FontWeight::medium), root);
    grantAccessButton_ = makeSettingsButton("Grant Access…", root, ControlSize::small);
    QObject::connect(grantAccessButton_, &QPushButton::clicked, root,
                     [this] { grantAccessibilityAccess(); });
    accessibilityServiceLabel_ = secondaryLabel("", 12, 3, root);
    accessibilityServiceLabel_->hide();
    optionalPermissionsLabel_ = secondaryLabel(Text::optionalPermissionsText, 12, 2, root);
    quitButton_ = makeSettingsButton(Text::quitTitle, root);
    QObject::connect(quitButton_, &QPushButton::clicked, root, [this] { quitApplication(); });
    startButton_ = makeSettingsButton(Text::startTitle, root);
    setDefaultButtonKeyEquivalent(*startButton_);
    QObject::connect(startButton_, &QPushButton::clicked, root, [this] { finishSetup(); });
}

// The page from the top: the welcome texts, the run-mode card, the permission card; Quit and
// Start at the bottom. Each card holds a column of its rows, 10 points in.
void InitialSetupViewController::layoutSubviews() {
    const int width = rootView_->width();
    const int inner = width - 2 * settingsPageMargin;
    int y = 22;
    auto title = welcomeTitleLabel_->sizeHint();
    welcomeTitleLabel_->setGeometry(settingsPageMargin, y, std::min(title.width(), inner),
                                    title.height());
    y += title.height() + 4;
    auto descriptionHeight = heightAt(*welcomeDescriptionLabel_, inner);
    welcomeDescriptionLabel_->setGeometry(settingsPageMargin, y, inner, descriptionHeight);
    y += descriptionHeight + 16;

    auto stack = [&](std::initializer_list<QWidget*> rows, int top) {
        int rowY = top;
        bool first = true;
        for (auto* row : rows) {
            if (row->isHidden()) {
                continue;
            }
            rowY += first ? 0 : 8;
            first = false;
            int height = heightAt(*row, inner);
            int rowWidth =
                row == runModeControl_ || row == modeTitleLabel_ || row == permissionTitleLabel_
                    ? std::min(row->sizeHint().width(), inner)
                    : inner;
            row->setGeometry(settingsPageMargin, rowY, rowWidth, height);
            rowY += height;
        }
        return rowY;
    };

    // The Dock row: its text takes what the button leaves.
    auto button =
        showAppInFinderButton_->isHidden() ? QSize(0, 0) : showAppInFinderButton_->sizeHint();
    auto labelWidth = showAppInFinderButton_->isHidden() ? inner : inner - 12 - button.width();
    auto rowHeight = std::max(heightAt(*dockSetupLabel_, labelWidth), button.height());
    dockSetupRow_->setFixedHeight(rowHeight);
    dockSetupLabel_->setGeometry(0, (rowHeight - heightAt(*dockSetupLabel_, labelWidth)) / 2,
                                 labelWidth, heightAt(*dockSetupLabel_, labelWidth));
    showAppInFinderButton_->setGeometry(inner - button.width(), (rowHeight - button.height()) / 2,
                                        button.width(), button.height());

    const int modeTop = y;
    int modeBottom = stack({modeTitleLabel_, runModeControl_, modeDescriptionLabel_, dockSetupRow_},
                           modeTop + 10);
    modeSectionBackground_->setGeometry(settingsCardInset, modeTop, width - 2 * settingsCardInset,
                                        modeBottom + 10 - modeTop);

    const int permissionTop = modeBottom + 10 + 10;
    int permissionY = permissionTop + 10;
    auto heading = permissionTitleLabel_->sizeHint();
    permissionTitleLabel_->setGeometry(settingsPageMargin, permissionY, heading.width(),
                                       heading.height());
    permissionY += heading.height() + 8;
    // The Accessibility row: its label, free space, the status and the button at the right.
    auto grant = grantAccessButton_->sizeHint();
    auto status = accessibilityStatusLabel_->sizeHint();
    auto name = accessibilityLabel_->sizeHint();
    int row = std::max({grant.height(), status.height(), name.height()});
    accessibilityLabel_->setGeometry(settingsPageMargin, permissionY + (row - name.height()) / 2,
                                     name.width(), name.height());
    grantAccessButton_->setGeometry(settingsPageMargin + inner - grant.width(),
                                    permissionY + (row - grant.height()) / 2, grant.width(),
                                    grant.height());
    // Without its button the status keeps the row's right edge.
    int statusRight =
        grantAccessButton_->isHidden() ? settingsPageMargin + inner : grantAccessButton_->x() - 10;
    accessibilityStatusLabel_->setGeometry(statusRight - status.width(),
                                           permissionY + (row - status.height()) / 2,
                                           status.width(), status.height());
    permissionY += row + 8;
    if (!accessibilityServiceLabel_->isHidden()) {
        auto hintHeight = heightAt(*accessibilityServiceLabel_, inner);
        accessibilityServiceLabel_->setGeometry(settingsPageMargin, permissionY, inner, hintHeight);
        permissionY += hintHeight + 8;
    }
    auto noteHeight = heightAt(*optionalPermissionsLabel_, inner);
    optionalPermissionsLabel_->setGeometry(settingsPageMargin, permissionY, inner, noteHeight);
    permissionY += noteHeight;
    permissionSectionBackground_->setGeometry(settingsCardInset, permissionTop,
                                              width - 2 * settingsCardInset,
                                              permissionY + 10 - permissionTop);

    auto quit = quitButton_->sizeHint();
    const int bottom = rootView_->height() - 20;
    quitButton_->setGeometry(settingsPageMargin, bottom - quit.height(), quit.width(),
                             quit.height());
    auto start = startButton_->sizeHint();
    startButton_->setGeometry(width - settingsPageMargin - start.width(), bottom - 32,
                              start.width(), 32);
    quitButton_->move(settingsPageMargin, bottom - quit.height());
}

void InitialSetupViewController::setSelectedRunMode(std::optional<TarvelloRunMode> mode) {
    TARVELLO_CHECK_MAIN_THREAD();
    selectedRunMode_ = mode;
    updateRunModeControls();
    applyStartButtonRule();
}

void InitialSetupViewController::refresh() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    rootView_->update();
    updateRunModeControls();
    updateAccessibilityRow();
    applyStartButtonRule();
}

void InitialSetupViewController::updateRunModeControls() {
    const bool dockAbsent = isDesktopDockAbsentByDesign();
    runModeControl_->setAccessibleDescription(qText(Text::runModeHelpFor(dockAbsent)));
    runModeControl_->setToolTip(qText(Text::runModeHelpFor(dockAbsent)));
    auto row = Text::runModeRow(selectedRunMode_, dockAbsent);
    runModeControl_->setSelectedSegment(row.selectedSegment);
    modeDescriptionLabel_->setText(qText(row.description));
    dockSetupRow_->setVisible(row.showsDockSetupRow);
    if (row.showsDockSetupRow) {
        auto dock = Text::dockSetupRow(launcherFileManagerName());
        dockSetupLabel_->setText(qText(dock.text));
        showAppInFinderButton_->setText(buttonTitle(dock.buttonTitle));
        showAppInFinderButton_->setHidden(dock.buttonTitle.empty());
    }
    layoutSubviews();
}

// Before the desktop's first answer the row keeps what it shows: a new user is not told that
// anything is missing before anything has answered.
void InitialSetupViewController::updateAccessibilityRow() {
    auto trusted = accessibilityTrustAnswer();
    auto note = Text::accessibilityNote(trusted, isAccessibilityServiceMissing(), grantRequested_);
    accessibilityServiceLabel_->setText(qText(note.text));
    accessibilityServiceLabel_->setTextColor(note.isProblem
                                                 ? TarvelloPalette::systemRedColor()
                                                 : TarvelloPalette::secondaryLabelColor());
    accessibilityServiceLabel_->setVisible(!note.text.empty());
    if (!trusted) {
        layoutSubviews();
        return;
    }
    auto row = Text::accessibilityRow(*trusted, platform::accessibilitySettingsName());
    accessibilityStatusLabel_->setText(qText(row.status));
    accessibilityStatusLabel_->setTextColor(row.isGranted ? TarvelloPalette::systemGreenColor()
                                                          : TarvelloPalette::systemRedColor());
    grantAccessButton_->setText(buttonTitle(row.buttonTitle));
    grantAccessButton_->setToolTip(qText(row.buttonToolTip));
    grantAccessButton_->setHidden(row.buttonTitle.empty());
    layoutSubviews();
}

void InitialSetupViewController::applyStartButtonRule() {
    bool enabled = Text::isStartEnabled(selectedRunMode_, isProcessTrustedForAccessibility());
    startButton_->setEnabled(enabled);
    startButton_->setToolTip(qText(Text::startToolTip(enabled)));
}

void InitialSetupViewController::changeRunMode() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto mode = Text::runModeForSegment(runModeControl_->selectedSegment());
    if (!mode) {
        setSelectedRunMode(std::nullopt);
        return;
    }
    selectedRunMode_ = mode;
    updateRunModeControls();
    applyStartButtonRule();
    if (onSelectedRunModeChange) {
        onSelectedRunModeChange(*mode);
    }
}

// The program's file in the file manager, from where the user pins it.
void InitialSetupViewController::showAppInFinder() {
    if (auto executable = MainBundle::executablePath()) {
        platform::FileViewer::current().activateFileViewerSelecting({*executable});
    }
}

// What the press found shows on the page at once and with every later answer.
void InitialSetupViewController::grantAccessibilityAccess() {
    grantRequested_ = true;
    BarPanel::openAccessibilityPrivacySettings();
    refresh();
}

void InitialSetupViewController::quitApplication() {
    services_.application->terminate();
}

void InitialSetupViewController::finishSetup() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!selectedRunMode_ || !isProcessTrustedForAccessibility()) {
        services_.application->beep();
        refresh();
        return;
    }
    if (onFinishRequested) {
        onFinishRequested(*selectedRunMode_);
    }
}

} // namespace tarvello
