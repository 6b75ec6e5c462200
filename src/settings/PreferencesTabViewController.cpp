#include "settings/PreferencesTabViewController.h"

#include "foundation/TarvelloPalette.h"
#include "settings/PreferencesToolbarButton.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsKeyCommands.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QStackedWidget>

namespace tarvello {

namespace {

// The toolbar's ground with a hairline under it; its buttons sit centred as one group.
class PreferencesToolbar final : public QWidget {
public:
    QSize sizeHint() const override { return {500, PreferencesTabViewController::toolbarHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), settingsColor(TarvelloPalette::windowBackgroundColor(), *this));
        painter.fillRect(QRect(0, height() - 1, width(), 1),
                         settingsColor(TarvelloPalette::dividerColor(), *this));
    }
    void resizeEvent(QResizeEvent*) override {
        auto buttons = findChildren<PreferencesToolbarButton*>();
        auto total = static_cast<int>(buttons.size()) * PreferencesToolbarButton::width;
        auto x = (width() - total) / 2;
        for (auto* button : buttons) {
            button->move(x, (height() - 1 - PreferencesToolbarButton::height) / 2);
            x += PreferencesToolbarButton::width;
        }
    }
};

} // namespace

PreferencesTabViewController::PreferencesTabViewController(SettingsPageList pages)
    : pages_(std::move(pages)), toolbar_(std::make_unique<PreferencesToolbar>()),
      pageArea_(std::make_unique<QStackedWidget>()) {
    toolbar_->resize(toolbar_->sizeHint());
    buttons_ = new QButtonGroup(toolbar_.get());
    buttons_->setExclusive(true);
    auto items = preferencesTabItems();
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto& page = *pages_[index];
        page.settingsContentSizeDidChange = [this] { updateWindowSizeForSelectedTab(); };
        auto* button = new PreferencesToolbarButton(
            std::string(items[index].label), std::string(items[index].symbolName), toolbar_.get());
        buttons_->addButton(button, static_cast<int>(index));
        toolbarButtons_[index] = button;
        QObject::connect(button, &QAbstractButton::clicked, toolbar_.get(),
                         [this, index] { selectTab(index); });
        page.view().resize(SettingsContentView::preferencesSize);
        pageArea_->addWidget(&page.view());
    }
    toolbarButtons_[0]->setChecked(true);
    pageArea_->setCurrentIndex(0);
    pageArea_->resize(SettingsContentView::preferencesSize);
}

// The page views belong to their pages, not to the page area.
PreferencesTabViewController::~PreferencesTabViewController() {
    for (auto& page : pages_) {
        pageArea_->removeWidget(&page->view());
        page->view().setParent(nullptr);
    }
}

QWidget& PreferencesTabViewController::pageArea() {
    return *pageArea_;
}

SettingsPage& PreferencesTabViewController::page(PreferencesTab tab) {
    return *pages_[indexOfPreferencesTab(tab)];
}

PreferencesTab PreferencesTabViewController::selectedTab() const {
    return preferencesTabItems()[selected_].tab;
}

PreferencesToolbarButton& PreferencesTabViewController::toolbarButton(PreferencesTab tab) {
    return *toolbarButtons_[indexOfPreferencesTab(tab)];
}

void PreferencesTabViewController::selectTab(std::size_t index) {
    if (index >= pages_.size()) {
        return;
    }
    toolbarButtons_[index]->setChecked(true);
    if (index == selected_ && pageArea_->currentIndex() == static_cast<int>(index)) {
        return;
    }
    selected_ = index;
    pageArea_->setCurrentIndex(static_cast<int>(index));
    pages_[index]->refresh();
    updateWindowSizeForSelectedTab();
}

void PreferencesTabViewController::refreshAllTabs() {
    for (auto& page : pages_) {
        page->refresh();
    }
    updateWindowSizeForSelectedTab();
}

void PreferencesTabViewController::updateWindowSizeForSelectedTab() {
    if (!window_ || window_->content() != pageArea_.get()) {
        return;
    }
    namespace Keys = SettingsKeyCommands;
    auto height = static_cast<int>(Keys::preferencesContentHeightFor(
        selectedTab() == PreferencesTab::general, pages_[selected_]->isDockAdvancedExpanded()));
    const int width = static_cast<int>(Keys::preferencesContentWidth);
    applyInterfaceStyleAppearance(*window_);
    auto topLeft = window_->pos();
    window_->setContentMinSize({width, static_cast<int>(Keys::preferencesContentHeight)});
    window_->setContentMaxSize({width, static_cast<int>(Keys::expandedGeneralContentHeight)});
    window_->setContentSize({width, height});
    window_->move(topLeft);
    window_->setContentMinSize({width, height});
    window_->setContentMaxSize({width, height});
}

bool PreferencesTabViewController::handleTabShortcut(const platform::KeyInput& key) {
    auto target = SettingsKeyCommands::tabShortcutTarget(key, selected_, pages_.size());
    if (!target) {
        return false;
    }
    selectTab(*target);
    if (auto* focused = QApplication::focusWidget();
        focused && window_ && focused->window() == window_) {
        focused->clearFocus();
    }
    return true;
}

} // namespace tarvello
