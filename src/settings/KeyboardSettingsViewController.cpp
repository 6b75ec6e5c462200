#include "settings/KeyboardSettingsViewController.h"
#include "platform/desktop/KeyNames.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "settings/GeneralSettingsNeighbours.h"
#include "settings/KeyRecorderButton.h"
#include "settings/KeyboardSettingsNeighbours.h"
#include "settings/KeyboardSettingsTexts.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QStandardItemModel>
#include <QToolButton>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr int choiceRole = Qt::UserRole;

void place(QWidget& view, int left, int top) {
    auto size = preferredSize(view);
    view.setGeometry(left, top, size.width(), size.height());
}

} // namespace

KeyboardSettingsViewController::KeyboardSettingsViewController(SettingsServices services)
    : services_(std::move(services)) {
    buildViews();
    buildExclusionViews();
    connectActions();
    rootView_.finishBuilding([this] { layoutSubviews(); }, [this] { refreshControls(); });
}

KeyboardSettingsViewController::~KeyboardSettingsViewController() {
    link_->tab = nullptr;
}

void KeyboardSettingsViewController::buildViews() {
    auto* root = rootView_.get();
    // Cards first, so that they lie behind everything else.
    triggerSectionBackground_ = new SettingsSectionBackgroundView(root);
    itemNavigationSectionBackground_ = new SettingsSectionBackgroundView(root);
    keyboardNavigationSectionBackground_ = new SettingsSectionBackgroundView(root);
    excludedApplicationsSectionBackground_ = new SettingsSectionBackgroundView(root);

    auto heading = [root](std::string_view text) {
        return new SettingsLabel(text, systemFont(13, FontWeight::medium), root);
    };
    auto sideLabel = [root](std::string_view text) {
        auto* label = new SettingsLabel(text, systemFont(11, FontWeight::medium), root);
        label->setTextColor(TarvelloPalette::secondaryLabelColor());
        return label;
    };
    badgeTriggerModifierLabel_ = heading("Badge Trigger");
    badgeTriggerModifierPopup_ = new QComboBox(root);
    launcherTriggerModifierLabel_ = heading("Launcher Trigger");
    launcherTriggerModifierPopup_ = new QComboBox(root);
    for (auto* popup : {badgeTriggerModifierPopup_, launcherTriggerModifierPopup_}) {
        popup->setFont(platform::qFont(systemFont(13)));
    }
    itemNavigationShortcutLabel_ = heading("Item Navigation");
    itemNavigationLeftLabel_ = sideLabel("Left");
    itemNavigationRightLabel_ = sideLabel("Right");
    itemNavigationLeftButton_ = new KeyRecorderButton(root);
    itemNavigationRightButton_ = new KeyRecorderButton(root);
    itemNavigationHintLabel_ = new SettingsLabel("Used with Badge Trigger", systemFont(11), root);
    itemNavigationHintLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    keyboardNavigationLabel_ =
        new SettingsLabel("Keyboard Navigation", systemFont(13, FontWeight::semibold), root);
    hintModeEnabledButton_ = makeSettingsCheckbox("Enable Keyboard Hints (Experimental)", root);
    hintModeEnabledButton_->setToolTip(
        qText(platform::keyText(KeyboardSettingsTexts::hintModeToolTip)));
    automaticScrollEntryEnabledButton_ =
        makeSettingsCheckbox("Auto-enter Scroll/Window (Experimental)", root);
    automaticScrollEntryEnabledButton_->setToolTip(
        qText(platform::keyText(KeyboardSettingsTexts::automaticScrollEntryToolTip)));
}

void KeyboardSettingsViewController::connectActions() {
    auto* root = rootView_.get();
    QObject::connect(badgeTriggerModifierPopup_, &QComboBox::activated, root,
                     [this] { changeTrigger(KeyboardTrigger::badge); });
    QObject::connect(launcherTriggerModifierPopup_, &QComboBox::activated, root,
                     [this] { changeTrigger(KeyboardTrigger::launcher); });
    std::weak_ptr<Link> weak = link_;
    for (auto side : {ItemNavigationSide::left, ItemNavigationSide::right}) {
        itemNavigationButton(side).onRecord = [weak, side](std::uint16_t code,
                                                           const std::string& name) {
            if (auto link = weak.lock(); link && link->tab) {
                link->tab->recordItemNavigationKey(side, code, name);
            }
        };
    }
    QObject::connect(hintModeEnabledButton_, &QCheckBox::clicked, root,
                     [this] { toggleHintMode(); });
    QObject::connect(automaticScrollEntryEnabledButton_, &QCheckBox::clicked, root,
                     [this] { toggleAutomaticScrollEntry(); });
    QObject::connect(addExcludedApplicationButton_, &QToolButton::clicked, root,
                     [this] { showExcludedApplicationMenu(); });
    QObject::connect(removeExcludedApplicationButton_, &QToolButton::clicked, root,
                     [this] { removeExcludedApplication(); });
    QObject::connect(excludedApplicationsTable_, &QListWidget::itemSelectionChanged, root, [this] {
        removeExcludedApplicationButton_->setEnabled(selectedExclusionRow().has_value());
    });
}

// The triggers side by side, the item-navigation row, the two experimental switches under
// their heading, and the excluded applications filling the rest of the page.
void KeyboardSettingsViewController::layoutSubviews() {
    const int width = rootView_->width();
    auto cardAround = [&](SettingsSectionBackgroundView& card, int top, int bottom) {
        card.setGeometry(settingsCardInset, top - settingsCardPadding,
                         width - 2 * settingsCardInset, bottom - top + 2 * settingsCardPadding);
    };
    place(*badgeTriggerModifierLabel_, settingsPageMargin, settingsPageMargin);
    const int popupHeight = preferredSize(*badgeTriggerModifierPopup_).height();
    badgeTriggerModifierPopup_->setGeometry(
        settingsPageMargin, bottomOf(*badgeTriggerModifierLabel_) + 8, popupWidth, popupHeight);
    const int launcherLeft = settingsPageMargin + popupWidth + 24;
    place(*launcherTriggerModifierLabel_, launcherLeft, settingsPageMargin);
    launcherTriggerModifierPopup_->setGeometry(
        launcherLeft, bottomOf(*launcherTriggerModifierLabel_) + 8, popupWidth, popupHeight);
    cardAround(*triggerSectionBackground_, settingsPageMargin,
               bottomOf(*badgeTriggerModifierPopup_));

    place(*itemNavigationShortcutLabel_, settingsPageMargin,
          bottomOf(*badgeTriggerModifierPopup_) + 30);
    const int rowTop = bottomOf(*itemNavigationShortcutLabel_) + 8;
    const int recorderHeight = preferredSize(*itemNavigationLeftButton_).height();
    auto centred = [&](QWidget& view, int left) {
        auto size = preferredSize(view);
        view.setGeometry(left, rowTop + (recorderHeight - size.height()) / 2, size.width(),
                         size.height());
    };
    centred(*itemNavigationLeftLabel_, settingsPageMargin);
    itemNavigationLeftButton_->setGeometry(itemNavigationLeftLabel_->geometry().right() + 1 + 6,
                                           rowTop, recorderWidth, recorderHeight);
    centred(*itemNavigationRightLabel_, itemNavigationLeftButton_->geometry().right() + 1 + 12);
    itemNavigationRightButton_->setGeometry(itemNavigationRightLabel_->geometry().right() + 1 + 6,
                                            rowTop, recorderWidth, recorderHeight);
    centred(*itemNavigationHintLabel_, itemNavigationRightButton_->geometry().right() + 1 + 12);
    cardAround(*itemNavigationSectionBackground_, itemNavigationShortcutLabel_->y(),
               bottomOf(*itemNavigationLeftButton_));

    place(*keyboardNavigationLabel_, settingsPageMargin, bottomOf(*itemNavigationLeftButton_) + 24);
    place(*hintModeEnabledButton_, settingsPageMargin, bottomOf(*keyboardNavigationLabel_) + 18);
    place(*automaticScrollEntryEnabledButton_, settingsPageMargin,
          bottomOf(*hintModeEnabledButton_) + 8);
    cardAround(*keyboardNavigationSectionBackground_, hintModeEnabledButton_->y(),
               bottomOf(*automaticScrollEntryEnabledButton_));

    const int textWidth = width - 2 * settingsPageMargin;
    place(*excludedApplicationsLabel_, settingsPageMargin,
          bottomOf(*automaticScrollEntryEnabledButton_) + 24);
    excludedApplicationsHintLabel_->setGeometry(
        settingsPageMargin, bottomOf(*excludedApplicationsLabel_) + 4, textWidth,
        excludedApplicationsHintLabel_->heightForWidth(textWidth));
    const int listTop = bottomOf(*excludedApplicationsHintLabel_) + 8;
    const int listBottom = rootView_->height() - settingsPageMargin;
    constexpr int footerHeight = 26;
    excludedApplicationsSectionBackground_->setGeometry(settingsPageMargin, listTop, textWidth,
                                                        listBottom - listTop);
    excludedApplicationsTable_->setGeometry(settingsPageMargin + 1, listTop + 1, textWidth - 2,
                                            listBottom - listTop - footerHeight - 3);
    excludedApplicationsFooterSeparator_->setGeometry(
        settingsPageMargin + 1, bottomOf(*excludedApplicationsTable_), textWidth - 2, 1);
    const int footerTop = listBottom - 1 - footerHeight;
    addExcludedApplicationButton_->setGeometry(settingsPageMargin + 1 + 6, footerTop + 4, 22, 18);
    removeExcludedApplicationButton_->setGeometry(settingsPageMargin + 1 + 6 + 22, footerTop + 4,
                                                  22, 18);
}

void KeyboardSettingsViewController::refreshControls() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    rootView_->update();
    refreshFooterAppearance();
    refreshShortcutControls();
    automaticScrollEntryEnabledButton_->setChecked(
        TarvelloSettings::boolForKey(TarvelloSettingsKeys::automaticScrollEntryEnabled, false));
    hintModeEnabledButton_->setChecked(
        TarvelloSettings::boolForKey(TarvelloSettingsKeys::hintModeEnabled, false));
    reloadExcludedApplications(std::nullopt);
}

void KeyboardSettingsViewController::refreshShortcutControls() {
    auto badge = TarvelloSettings::badgeTriggerModifierKey();
    auto launcher = TarvelloSettings::launcherTriggerModifierKey();
    populatePopup(*badgeTriggerModifierPopup_,
                  triggerPopupContent(KeyboardTrigger::badge, badge, launcher));
    populatePopup(*launcherTriggerModifierPopup_,
                  triggerPopupContent(KeyboardTrigger::launcher, badge, launcher));
    auto shortcut = TarvelloSettings::itemNavigationShortcut();
    itemNavigationLeftButton_->setRecordedKey(shortcut.left);
    itemNavigationRightButton_->setRecordedKey(shortcut.right);
}

void KeyboardSettingsViewController::populatePopup(QComboBox& popup,
                                                   const ModifierPopupContent& content) {
    QSignalBlocker blocker(&popup);
    popup.clear();
    auto* model = qobject_cast<QStandardItemModel*>(popup.model());
    for (const auto& entry : content.items) {
        if (entry.isSeparator) {
            popup.insertSeparator(popup.count());
            continue;
        }
        auto* item = new QStandardItem(QString::fromStdString(entry.title));
        item->setData(QString::fromUtf8(rawValue(*entry.choice).data()), choiceRole);
        if (!entry.isEnabled) {
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
        model->appendRow(item);
    }
    popup.setCurrentIndex(content.selectedIndex ? static_cast<int>(*content.selectedIndex) : -1);
}

void KeyboardSettingsViewController::changeTrigger(KeyboardTrigger trigger) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& popup = triggerPopup(trigger);
    auto raw = popup.currentIndex() < 0 ? QString() : popup.currentData(choiceRole).toString();
    if (auto choice = tarvelloModifierKeyFromRawValue(raw.toStdString())) {
        bool isBadge = trigger == KeyboardTrigger::badge;
        auto other = isBadge ? TarvelloSettings::launcherTriggerModifierKey()
                             : TarvelloSettings::badgeTriggerModifierKey();
        if (isTriggerChoiceAccepted(trigger, *choice, other)) {
            platform::UserDefaults::standard().set(
                isBadge ? TarvelloSettingsKeys::badgeTriggerModifierKey
                        : TarvelloSettingsKeys::launcherTriggerModifierKey,
                std::string(rawValue(*choice)));
        } else {
            services_.application->beep();
        }
    }
    refreshShortcutControls();
}

void KeyboardSettingsViewController::recordItemNavigationKey(ItemNavigationSide side,
                                                             std::uint16_t keyCode,
                                                             const std::string& displayName) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto shortcut = itemNavigationShortcutRecording(TarvelloSettings::itemNavigationShortcut(),
                                                    side, {keyCode, displayName});
    if (shortcut) {
        TarvelloSettings::setItemNavigationShortcut(*shortcut);
    } else {
        services_.application->beep();
    }
    refreshShortcutControls();
}

void KeyboardSettingsViewController::toggleHintMode() {
    TARVELLO_CHECK_MAIN_THREAD();
    bool enabled = hintModeEnabledButton_->isChecked();
    platform::UserDefaults::standard().set(TarvelloSettingsKeys::hintModeEnabled, enabled);
    if (!enabled) {
        KeyboardSettingsNeighbours::current().endLayersForHintModeOff();
    }
    refreshControls();
}

void KeyboardSettingsViewController::toggleAutomaticScrollEntry() {
    TARVELLO_CHECK_MAIN_THREAD();
    TarvelloSettings::setAutomaticScrollEntryEnabled(
        automaticScrollEntryEnabledButton_->isChecked());
    auto& neighbours = GeneralSettingsNeighbours::current();
    neighbours.updateDockModeScrollIndicator();
    neighbours.updateBarFeatureItemVisibility();
}

} // namespace tarvello
