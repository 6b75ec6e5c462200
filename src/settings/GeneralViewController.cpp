#include "settings/GeneralViewController.h"

#include "bar/BarPanel.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "foundation/TarvelloSettingsRunMode.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/LoginItemService.h"
#include "platform/linux/LinuxStandInApplications.h"
#include "platform/ui/SymbolImage.h"
#include "settings/DesktopDockPresence.h"
#include "settings/GeneralSettingsNeighbours.h"
#include "settings/InitialSetupPresentation.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsWindowMode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr int popupWidth = 210;
// Dock Launcher Only where the desktop has no Dock to pin the program to.
constexpr std::string_view launcherWithoutDockHint =
    "Start Tarvello again, or use the Launcher Trigger, to open Launcher.";

// The symbol after the permission's title, made once.
const QIcon& openSettingsIcon() {
    static const QIcon icon = [] {
        auto symbol = platform::SymbolImage::named("arrow.up.right.square", 13);
        return symbol ? QIcon(QPixmap::fromImage(symbol->image(Qt::gray, 2))) : QIcon();
    }();
    return icon;
}

constexpr TarvelloSettings::InterfaceStyle appearanceStyles[] = {
    TarvelloSettings::InterfaceStyle::followSystem, TarvelloSettings::InterfaceStyle::light,
    TarvelloSettings::InterfaceStyle::dark};

int centerY(const QWidget& view) {
    return view.y() + view.height() / 2;
}

} // namespace

GeneralViewController::GeneralViewController(SettingsServices services)
    : services_(std::move(services)) {
    buildViews();
    connectActions();
    rootView_.refreshWhenApplicationBecomesActive(
        [this] { refreshAccessibilityPermissionStatus(); });
    rootView_.finishBuilding([this] { layoutSubviews(); }, [this] { refresh(); });
}

GeneralViewController::~GeneralViewController() {
    if (pendingDockTimingCommit_) {
        pendingDockTimingCommit_->cancel();
    }
}

void GeneralViewController::buildViews() {
    auto* root = rootView_.get();
    // Cards first, so that they lie behind everything else.
    primarySectionBackground_ = new SettingsSectionBackgroundView(root);
    defaultApplicationsSectionBackground_ = new SettingsSectionBackgroundView(root);
    userDataSectionBackground_ = new SettingsSectionBackgroundView(root);
    dockSectionBackground_ = new SettingsSectionBackgroundView(root);

    auto rowLabel = [root](std::string_view text) {
        return new SettingsLabel(text, systemFont(13, FontWeight::medium), root);
    };
    runModeLabel_ = rowLabel("Run Mode");
    runModeControl_ =
        new SegmentedControl({{"Bar + Launcher", 132}, {"Dock Launcher Only", 168}}, root);
    runModeControl_->setAccessibleName(QStringLiteral("Run Mode"));
    launcherWithoutDockHintLabel_ =
        new SettingsLabel(launcherWithoutDockHint, systemFont(11), root);
    launcherWithoutDockHintLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    launcherWithoutDockHintLabel_->hide();
    launchAtLoginButton_ = makeSettingsCheckbox("Launch at Login", root);
    accessibilityPermissionLabel_ = rowLabel("Accessibility Permission");
    accessibilityPermissionButton_ = makeSettingsButton("", root);
    accessibilityPermissionButton_->setIcon(openSettingsIcon());
    accessibilityPermissionButton_->setLayoutDirection(Qt::RightToLeft); // the image trails
    appearanceModeLabel_ = rowLabel("Appearance");
    appearanceModePopup_ = new QComboBox(root);
    appearanceModePopup_->setFont(platform::qFont(systemFont(13)));
    defaultTerminalLabel_ = rowLabel("Default Terminal");
    defaultTerminalPopup_ = new QComboBox(root);
    defaultEditorLabel_ = rowLabel("Default Editor");
    defaultEditorPopup_ = new QComboBox(root);
    for (auto* popup : {defaultTerminalPopup_, defaultEditorPopup_}) {
        popup->setFont(platform::qFont(systemFont(13)));
        popup->setIconSize(QSize(16, 16));
    }
    userDataSectionLabel_ = new SettingsLabel("Data", systemFont(13, FontWeight::semibold), root);
    clearLauncherLearningButton_ = makeSettingsButton("Clear Usage Data", root);
    exportDataButton_ = makeSettingsButton("Export Data", root);
    importDataButton_ = makeSettingsButton("Import Data", root);
    restartButton_ = makeSettingsButton("Restart", root);
    quitButton_ = makeSettingsButton("Quit", root);
    buildDockViews();
}

void GeneralViewController::connectActions() {
    auto* root = rootView_.get();
    runModeControl_->onAction = [this] { changeRunMode(); };
    QObject::connect(launchAtLoginButton_, &QCheckBox::clicked, root,
                     [this] { toggleLaunchAtLogin(); });
    QObject::connect(accessibilityPermissionButton_, &QPushButton::clicked, root,
                     [this] { openAccessibilitySettings(); });
    for (const char* title : {"Follow System", "Light", "Dark"}) {
        appearanceModePopup_->addItem(QString::fromUtf8(title));
    }
    QObject::connect(appearanceModePopup_, &QComboBox::activated, root,
                     [this] { changeAppearanceMode(); });
    QObject::connect(defaultTerminalPopup_, &QComboBox::activated, root,
                     [this] { changeDefaultTerminalApplication(); });
    QObject::connect(defaultEditorPopup_, &QComboBox::activated, root,
                     [this] { changeDefaultEditorApplication(); });
    QObject::connect(clearLauncherLearningButton_, &QPushButton::clicked, root,
                     [this] { clearLauncherLearningData(); });
    QObject::connect(exportDataButton_, &QPushButton::clicked, root, [this] { exportUserData(); });
    QObject::connect(importDataButton_, &QPushButton::clicked, root, [this] { importUserData(); });
    QObject::connect(restartButton_, &QPushButton::clicked, root, [this] { restartApplication(); });
    QObject::connect(quitButton_, &QPushButton::clicked, root, [this] { quitApplication(); });
}

// Top to bottom: the first card (Run Mode; Launch at Login with Appearance at the right;
// Accessibility), the default applications side by side, the System Dock and Data cards under
// their headers, and Restart and Quit at the bottom right.
void GeneralViewController::layoutSubviews() {
    const int width = rootView_->width();
    const int right = width - settingsPageMargin;
    auto cardAround = [&](SettingsSectionBackgroundView& card, int top, int bottom) {
        card.setGeometry(settingsCardInset, top - settingsCardPadding,
                         width - 2 * settingsCardInset, bottom - top + 2 * settingsCardPadding);
    };

    auto runLabel = preferredSize(*runModeLabel_);
    runModeLabel_->setGeometry(settingsPageMargin, settingsPageMargin, runLabel.width(),
                               runLabel.height());
    auto control = preferredSize(*runModeControl_);
    runModeControl_->setGeometry(right - control.width(),
                                 centerY(*runModeLabel_) - control.height() / 2, control.width(),
                                 control.height());

    int runModeBottom = runModeControl_->geometry().bottom() + 1;
    if (!launcherWithoutDockHintLabel_->isHidden()) {
        // Under the control, at its right edge.
        auto hint = preferredSize(*launcherWithoutDockHintLabel_);
        int hintWidth = std::min(hint.width(), right - settingsPageMargin);
        launcherWithoutDockHintLabel_->setGeometry(right - hintWidth, runModeBottom + 6, hintWidth,
                                                   hint.height());
        runModeBottom = launcherWithoutDockHintLabel_->geometry().bottom() + 1;
    }
    auto login = preferredSize(*launchAtLoginButton_);
    launchAtLoginButton_->setGeometry(settingsPageMargin, runModeBottom + 12, login.width(),
                                      login.height());
    auto popupHeight = preferredSize(*appearanceModePopup_).height();
    appearanceModePopup_->setGeometry(right - popupWidth,
                                      centerY(*launchAtLoginButton_) - popupHeight / 2, popupWidth,
                                      popupHeight);
    auto appearance = preferredSize(*appearanceModeLabel_);
    appearanceModeLabel_->setGeometry(appearanceModePopup_->x() - 12 - appearance.width(),
                                      centerY(*appearanceModePopup_) - appearance.height() / 2,
                                      appearance.width(), appearance.height());

    auto permission = preferredSize(*accessibilityPermissionLabel_);
    auto button = preferredSize(*accessibilityPermissionButton_);
    int rowTop = launchAtLoginButton_->geometry().bottom() + 1 + 12;
    int rowHeight = std::max(permission.height(), button.height());
    accessibilityPermissionLabel_->setGeometry(settingsPageMargin,
                                               rowTop + (rowHeight - permission.height()) / 2,
                                               permission.width(), permission.height());
    accessibilityPermissionButton_->setGeometry(right - button.width(),
                                                rowTop + (rowHeight - button.height()) / 2,
                                                button.width(), button.height());
    cardAround(*primarySectionBackground_, runModeControl_->y(),
               accessibilityPermissionButton_->geometry().bottom() + 1);

    auto terminal = preferredSize(*defaultTerminalLabel_);
    int applicationsTop = accessibilityPermissionButton_->geometry().bottom() + 1 + 30;
    defaultTerminalLabel_->setGeometry(settingsPageMargin, applicationsTop, terminal.width(),
                                       terminal.height());
    int popupTop = defaultTerminalLabel_->geometry().bottom() + 1 + 8;
    auto applicationPopupHeight = preferredSize(*defaultTerminalPopup_).height();
    defaultTerminalPopup_->setGeometry(settingsPageMargin, popupTop, popupWidth,
                                       applicationPopupHeight);
    auto editor = preferredSize(*defaultEditorLabel_);
    int editorLeft = defaultTerminalPopup_->geometry().right() + 1 + 24;
    defaultEditorLabel_->setGeometry(editorLeft, applicationsTop, editor.width(), editor.height());
    defaultEditorPopup_->setGeometry(editorLeft, popupTop, popupWidth, applicationPopupHeight);
    cardAround(*defaultApplicationsSectionBackground_, applicationsTop,
               defaultTerminalPopup_->geometry().bottom() + 1);

    int dockCardBottom = layoutDockCard(defaultTerminalPopup_->geometry().bottom() + 1 + 22);

    auto data = preferredSize(*userDataSectionLabel_);
    userDataSectionLabel_->setGeometry(settingsPageMargin, dockCardBottom + 12, data.width(),
                                       data.height());
    int stackTop = userDataSectionLabel_->geometry().bottom() + 1 + 18;
    int x = settingsPageMargin;
    int stackHeight = 0;
    for (auto* dataButton : {clearLauncherLearningButton_, exportDataButton_, importDataButton_}) {
        stackHeight = std::max(stackHeight, preferredSize(*dataButton).height());
    }
    for (auto* dataButton : {clearLauncherLearningButton_, exportDataButton_, importDataButton_}) {
        auto size = preferredSize(*dataButton);
        dataButton->setGeometry(x, stackTop + (stackHeight - size.height()) / 2, size.width(),
                                size.height());
        x += size.width() + 8;
    }
    cardAround(*userDataSectionBackground_, stackTop, stackTop + stackHeight);

    auto quit = preferredSize(*quitButton_);
    auto restart = preferredSize(*restartButton_);
    int actionsHeight = std::max(quit.height(), restart.height());
    int actionsTop = std::max(rootView_->height() - settingsPageMargin - actionsHeight,
                              userDataSectionBackground_->geometry().bottom() + 1 + 20);
    quitButton_->setGeometry(right - quit.width(), actionsTop, quit.width(), quit.height());
    restartButton_->setGeometry(quitButton_->x() - 10 - restart.width(), actionsTop,
                                restart.width(), restart.height());
}

void GeneralViewController::refresh() {
    TARVELLO_CHECK_MAIN_THREAD();
    refreshRunModeControl();
    refreshLaunchAtLoginButton();
    refreshAccessibilityPermissionStatus();
    refreshAppearanceControl();
    refreshDefaultApplicationPopups();
    refreshDockSection();
}

void GeneralViewController::refreshRunModeControl() {
    // The raw text decides, so that a stored value the store would read otherwise shows as it is.
    auto stored = platform::UserDefaults::standard().string(TarvelloSettingsKeys::runMode);
    bool isDockLauncher = stored == "dockLauncher";
    runModeControl_->setSelectedSegment(isDockLauncher ? 1 : 0);
    const bool dockAbsent = isDesktopDockAbsentByDesign();
    runModeControl_->setAccessibleDescription(
        qText(InitialSetupPresentation::runModeHelpFor(dockAbsent)));
    runModeControl_->setToolTip(qText(InitialSetupPresentation::runModeHelpFor(dockAbsent)));
    dockLauncherSetupHintLabel_->setVisible(isDockLauncher && !dockAbsent);
    launcherWithoutDockHintLabel_->setVisible(isDockLauncher && dockAbsent);
    layoutSubviews();
}

void GeneralViewController::changeRunMode() {
    TARVELLO_CHECK_MAIN_THREAD();
    switch (runModeControl_->selectedSegment()) {
    case 0:
        TarvelloSettings::setRunMode(TarvelloRunMode::bar);
        break;
    case 1:
        TarvelloSettings::setRunMode(TarvelloRunMode::dockLauncher);
        break;
    default:
        break;
    }
    refreshRunModeControl();
}

void GeneralViewController::refreshLaunchAtLoginButton() {
    auto status = platform::LoginItemService::current().status();
    launchAtLoginButton_->setEnabled(true);
    launchAtLoginButton_->setChecked(status == platform::LoginItemStatus::enabled ||
                                     status == platform::LoginItemStatus::requiresApproval);
}

void GeneralViewController::toggleLaunchAtLogin() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& loginItem = platform::LoginItemService::current();
    bool done = launchAtLoginButton_->isChecked() ? loginItem.registerMainApplication()
                                                  : loginItem.unregisterMainApplication();
    if (!done) {
        services_.application->beep();
    }
    refreshLaunchAtLoginButton();
}

// Before the desktop's first answer the button keeps what it shows rather than a refusal.
void GeneralViewController::refreshAccessibilityPermissionStatus() {
    auto answer = accessibilityTrustAnswer();
    if (!answer) {
        return;
    }
    bool granted = *answer;
    auto color = settingsColor(granted ? TarvelloPalette::systemGreenColor()
                                       : TarvelloPalette::systemRedColor(),
                               *rootView_);
    accessibilityPermissionButton_->setText(granted ? QStringLiteral("Granted")
                                                    : QStringLiteral("Required"));
    // Granted, a press would only open the desktop's settings: without them it is a plain status.
    auto row =
        InitialSetupPresentation::accessibilityRow(granted, platform::accessibilitySettingsName());
    bool acts = !row.buttonTitle.empty();
    accessibilityPermissionButton_->setEnabled(acts);
    accessibilityPermissionButton_->setIcon(acts ? openSettingsIcon() : QIcon());
    accessibilityPermissionButton_->setToolTip(qText(row.buttonToolTip));
    accessibilityPermissionButton_->setFont(platform::qFont(systemFont(13, FontWeight::medium)));
    auto palette = accessibilityPermissionButton_->palette();
    palette.setColor(QPalette::ButtonText, color);
    accessibilityPermissionButton_->setPalette(palette);
    layoutSubviews();
}

void GeneralViewController::openAccessibilitySettings() {
    BarPanel::openAccessibilityPrivacySettings();
}

void GeneralViewController::changeAppearanceMode() {
    TARVELLO_CHECK_MAIN_THREAD();
    int index = appearanceModePopup_->currentIndex();
    if (index < 0 || index >= static_cast<int>(std::size(appearanceStyles))) {
        refreshAppearanceControl();
        return;
    }
    TarvelloSettings::setInterfaceStyle(appearanceStyles[index]);
    auto& neighbours = GeneralSettingsNeighbours::current();
    neighbours.applyInterfaceStyle();
    refreshAppearanceControl();
    neighbours.refreshInterfaceAppearance();
}

void GeneralViewController::refreshAppearanceControl() {
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    auto style = TarvelloSettings::interfaceStyle();
    auto found = std::find(std::begin(appearanceStyles), std::end(appearanceStyles), style);
    appearanceModePopup_->setCurrentIndex(static_cast<int>(found - std::begin(appearanceStyles)));
    rootView_->update();
    // The permission's colour follows the appearance.
    refreshAccessibilityPermissionStatus();
}

void GeneralViewController::restartApplication() {
    auto application = services_.application;
    GeneralSettingsNeighbours::current().relaunch([application] { application->beep(); },
                                                  [application] { application->terminate(); });
}

void GeneralViewController::quitApplication() {
    services_.application->terminate();
}

} // namespace tarvello
