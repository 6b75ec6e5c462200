#include "settings/AboutViewController.h"

#include "foundation/TarvelloPalette.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "runtime/MainBundle.h"
#include "settings/AboutTexts.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsWindowLookup.h"
#include "settings/SoftwareUpdateNoticesViewController.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr int iconSide = 72;

bool openURL(const std::string& url) {
    try {
        return platform::ApplicationHandlers::current().openURL(url);
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace

QIcon loadApplicationIconImage() {
    const auto& bundle = MainBundle::main();
    for (const char* extension : {"svg", "png"}) {
        if (auto path = bundle.pathForResource("Tarvello", extension)) {
            QIcon icon(QString::fromStdString(*path));
            if (!icon.isNull()) {
                return icon;
            }
        }
    }
    if (auto themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        !themed.isNull()) {
        return themed;
    }
    QFileIconProvider provider;
    return provider.icon(QFileInfo(QString::fromStdString(bundle.bundlePath().value_or("."))));
}

AboutViewController::AboutViewController(SettingsServices services)
    : services_(std::move(services)) {
    buildViews();
    rootView_.finishBuilding([this] { layoutSubviews(); }, [this] { refresh(); });
}

AboutViewController::~AboutViewController() {
    closeNoticesSheet();
}

void AboutViewController::buildViews() {
    auto* root = rootView_.get();
    appInfoSectionBackground_ = new SettingsSectionBackgroundView(root);
    thirdPartySectionBackground_ = new SettingsSectionBackgroundView(root);
    appIconView_ = new QLabel(root);
    appIconView_->setAlignment(Qt::AlignCenter);
    appNameLabel_ =
        new SettingsLabel(AboutTexts::applicationName, systemFont(24, FontWeight::semibold), root);
    appNameLabel_->setAlignment(Qt::AlignHCenter);
    versionLabel_ = new SettingsLabel("", systemFont(11), root);
    versionLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    versionLabel_->setAlignment(Qt::AlignHCenter);
    supportEmailButton_ =
        new QPushButton(QString::fromStdString(AboutTexts::supportAddress()), root);
    supportEmailButton_->setFlat(true);
    supportEmailButton_->setCursor(Qt::PointingHandCursor);
    supportEmailButton_->setFont(platform::qFont(systemFont(11)));
    supportEmailButton_->setToolTip(qText(AboutTexts::supportToolTip));
    supportEmailButton_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(supportEmailButton_, &QPushButton::clicked, root,
                     [this] { openSupportEmail(); });
    thirdPartySectionLabel_ =
        new SettingsLabel(AboutTexts::thirdPartyTitle, systemFont(13, FontWeight::semibold), root);
    updateFrameworkNameLabel_ =
        new SettingsLabel(AboutTexts::creditsName, systemFont(13, FontWeight::semibold), root);
    updateFrameworkNoticesButton_ =
        makeSettingsButton(AboutTexts::noticesButtonTitle, root, ControlSize::small);
    updateFrameworkNoticesButton_->setObjectName(qText(AboutTexts::noticesButtonIdentifier));
    updateFrameworkNoticesButton_->setAccessibleName(qText(AboutTexts::noticesButtonIdentifier));
    QObject::connect(updateFrameworkNoticesButton_, &QPushButton::clicked, root,
                     [this] { showUpdateFrameworkNotices(); });
}

void AboutViewController::layoutSubviews() {
    const int width = rootView_->width();
    const int inner = width - 2 * settingsPageMargin;
    const int iconTop = 72;
    appIconView_->setGeometry((width - iconSide) / 2, iconTop, iconSide, iconSide);
    int y = iconTop + iconSide + 18;
    auto name = appNameLabel_->sizeHint();
    appNameLabel_->setGeometry(settingsPageMargin, y, inner, name.height());
    y += name.height() + 14;
    auto version = versionLabel_->sizeHint();
    versionLabel_->setGeometry(settingsPageMargin, y, inner, version.height());
    y += version.height() + 10;
    auto support = supportEmailButton_->sizeHint();
    support.setWidth(std::min(support.width(), inner));
    supportEmailButton_->setGeometry((width - support.width()) / 2, y, support.width(),
                                     support.height());
    y += support.height();
    const int cardTop = iconTop - 24;
    appInfoSectionBackground_->setGeometry(settingsCardInset, cardTop,
                                           width - 2 * settingsCardInset, y + 20 - cardTop);
    y += 20 + 26;
    auto heading = thirdPartySectionLabel_->sizeHint();
    thirdPartySectionLabel_->setGeometry(settingsPageMargin, y, inner, heading.height());
    y += heading.height() + 18;
    auto button = updateFrameworkNoticesButton_->sizeHint();
    updateFrameworkNoticesButton_->setGeometry(width - settingsPageMargin - button.width(), y,
                                               button.width(), button.height());
    auto credits = updateFrameworkNameLabel_->sizeHint();
    updateFrameworkNameLabel_->setGeometry(
        settingsPageMargin, y + (button.height() - credits.height()) / 2,
        std::min(credits.width(), updateFrameworkNoticesButton_->x() - 12 - settingsPageMargin),
        credits.height());
    thirdPartySectionBackground_->setGeometry(settingsCardInset, y - 10,
                                              width - 2 * settingsCardInset, button.height() + 20);
}

void AboutViewController::refresh() {
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    rootView_->update();
    appIconView_->setPixmap(loadApplicationIconImage().pixmap(iconSide, iconSide));
    versionLabel_->setText(
        QString::fromStdString(AboutTexts::versionText(MainBundle::main().infoDictionary())));
    auto link = supportEmailButton_->palette();
    link.setColor(QPalette::ButtonText, settingsColor(TarvelloPalette::linkColor(), *rootView_));
    supportEmailButton_->setPalette(link);
    layoutSubviews();
}

void AboutViewController::openSupportEmail() {
    auto url = AboutTexts::supportMailURL(supportEmailButton_->text().toStdString());
    if (!url || !openURL(*url)) {
        services_.application->beep();
    }
}

void AboutViewController::showUpdateFrameworkNotices() {
    auto* window = shownSettingsWindow();
    if (!window || rootView_->window() != window) {
        return;
    }
    if (updateFrameworkNoticesSheet_) {
        if (!updateFrameworkNoticesSheet_->isVisible()) {
            updateFrameworkNoticesSheet_->open();
        }
        return;
    }
    auto text = AboutTexts::loadNoticesText();
    if (!text) {
        services_.alerts->present({Alert::Style::critical,
                                   AboutTexts::noticesUnavailableMessage(),
                                   AboutTexts::noticesUnavailableInformation(),
                                   {"OK"}},
                                  AlertPresenter::Presentation::sheetOnSettingsWindow);
        return;
    }
    auto* sheet =
        new SoftwareUpdateNoticesViewController(*text, AboutTexts::noticesWindowTitle(), window);
    sheet->setWindowModality(Qt::WindowModal);
    applyAppearanceOfWindow(*sheet, *window);
    sheet->onDone = [this] { closeNoticesSheet(); };
    updateFrameworkNoticesSheet_ = sheet;
    sheet->open();
}

// Done ends the sheet and drops it: the next opening reads the text again.
void AboutViewController::closeNoticesSheet() {
    if (auto* sheet = updateFrameworkNoticesSheet_.data()) {
        updateFrameworkNoticesSheet_.clear();
        sheet->onDone = nullptr;
        sheet->hide();
        sheet->deleteLater();
    }
}

} // namespace tarvello
