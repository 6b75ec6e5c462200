#include "platform/desktop/KeyNames.h"
#include "settings/KeyboardSettingsViewController.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/fs/StandardFolders.h"
#include "platform/fs/URL.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/MenuPresenter.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"
#include "runtime/MainBundle.h"
#include "settings/ExcludedApplicationList.h"
#include "settings/KeyboardSettingsNeighbours.h"
#include "settings/KeyboardSettingsTexts.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsApplicationIcon.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsWindowLookup.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>

#include <filesystem>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

using Entry = TarvelloHintModeExcludedApplication;

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

QImage symbolImage(const char* name, double side, const QColor& tint) {
    auto symbol = platform::SymbolImage::named(name, side);
    return symbol ? symbol->image(tint, 2) : QImage();
}

// The application's icon when its bundle is there, else the "app" symbol.
QPixmap applicationPixmap(const std::string& path, int side, const QColor& tint) {
    if (fileExists(path)) {
        auto icon = settingsApplicationIcon(path);
        if (!icon.isNull()) {
            return icon.pixmap(side, side);
        }
    }
    return QPixmap::fromImage(symbolImage("app", side, tint));
}

// A row of the list: an 18-point icon, the name over the identifier or path.
class HintExcludedApplicationCellView final : public QWidget {
public:
    HintExcludedApplicationCellView() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        iconView_ = new QLabel(this);
        titleField_ = new SettingsLabel("", systemFont(12, FontWeight::medium), this);
        subtitleField_ = new SettingsLabel("", systemFont(10), this);
        subtitleField_->setTextColor(TarvelloPalette::secondaryLabelColor());
    }

    void configure(const Entry& entry, const QColor& tint) {
        title_ = TarvelloSettings::applicationDisplayNameIfAccessible(entry.bundlePath,
                                                                      entry.displayName);
        subtitle_ = entry.bundleIdentifier.value_or(entry.bundlePath);
        iconView_->setPixmap(applicationPixmap(entry.bundlePath, 18, tint));
        for (auto* label : {titleField_, subtitleField_}) {
            label->refreshColor();
        }
        layoutSubviews();
    }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }

protected:
    void resizeEvent(QResizeEvent*) override { layoutSubviews(); }

private:
    void layoutSubviews() {
        iconView_->setGeometry(8, (height() - 18) / 2, 18, 18);
        const int left = 8 + 18 + 8;
        const int width = std::max(this->width() - left - 8, 0);
        titleField_->setText(
            QFontMetrics(titleField_->font()).elidedText(qText(title_), Qt::ElideRight, width));
        subtitleField_->setText(QFontMetrics(subtitleField_->font())
                                    .elidedText(qText(subtitle_), Qt::ElideMiddle, width));
        auto title = preferredSize(*titleField_);
        auto subtitle = preferredSize(*subtitleField_);
        int top = (height() - title.height() - 1 - subtitle.height()) / 2;
        titleField_->setGeometry(left, top, width, title.height());
        subtitleField_->setGeometry(left, top + title.height() + 1, width, subtitle.height());
    }

    QLabel* iconView_ = nullptr;
    SettingsLabel* titleField_ = nullptr;
    SettingsLabel* subtitleField_ = nullptr;
    std::string title_;
    std::string subtitle_;
};

QToolButton* makeFooterButton(const char* description, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(QString::fromUtf8(description));
    button->setToolTip(button->accessibleName());
    button->setIconSize(QSize(9, 9));
    return button;
}

} // namespace

void KeyboardSettingsViewController::buildExclusionViews() {
    auto* root = rootView_.get();
    excludedApplicationsLabel_ =
        new SettingsLabel("Excluded Apps", systemFont(13, FontWeight::semibold), root);
    excludedApplicationsHintLabel_ =
        new SettingsLabel(KeyboardSettingsTexts::excludedApplicationsHint, systemFont(11), root);
    excludedApplicationsHintLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    excludedApplicationsHintLabel_->setMaximumLines(2);
    excludedApplicationsHintLabel_->setToolTip(
        qText(platform::keyText(KeyboardSettingsTexts::excludedApplicationsHintToolTip)));
    excludedApplicationsTable_ = new QListWidget(root);
    excludedApplicationsTable_->setFrameShape(QFrame::NoFrame);
    excludedApplicationsTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    excludedApplicationsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    excludedApplicationsTable_->viewport()->setAutoFillBackground(false);
    auto colors = excludedApplicationsTable_->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    excludedApplicationsTable_->setPalette(colors);
    excludedApplicationsFooterSeparator_ = new QWidget(root);
    excludedApplicationsFooterSeparator_->setAutoFillBackground(true);
    addExcludedApplicationButton_ = makeFooterButton("Add Excluded App", root);
    removeExcludedApplicationButton_ = makeFooterButton("Remove Excluded App", root);
}

void KeyboardSettingsViewController::refreshFooterAppearance() {
    auto tint = settingsColor(TarvelloPalette::labelColor(), *rootView_);
    addExcludedApplicationButton_->setIcon(QPixmap::fromImage(symbolImage("plus", 9, tint)));
    removeExcludedApplicationButton_->setIcon(QPixmap::fromImage(symbolImage("minus", 9, tint)));
    // The separator: white at 6 % on dark, black at 4.5 % on light.
    bool isDark = platform::widgetAppearance(*rootView_) == platform::Appearance::dark;
    auto colors = excludedApplicationsFooterSeparator_->palette();
    colors.setColor(QPalette::Window,
                    isDark ? QColor::fromRgbF(1, 1, 1, 0.06) : QColor::fromRgbF(0, 0, 0, 0.045));
    excludedApplicationsFooterSeparator_->setPalette(colors);
}

std::optional<int> KeyboardSettingsViewController::selectedExclusionRow() const {
    auto selected = excludedApplicationsTable_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    int row = excludedApplicationsTable_->row(selected.front());
    return row >= 0 && static_cast<std::size_t>(row) < excludedApplications_.size()
               ? std::optional(row)
               : std::nullopt;
}

void KeyboardSettingsViewController::reloadExcludedApplications(
    const std::optional<Entry>& preferred) {
    std::optional<Entry> remembered;
    if (auto row = selectedExclusionRow()) {
        remembered = excludedApplications_[static_cast<std::size_t>(*row)];
    }
    excludedApplications_ = TarvelloSettings::hintModeExcludedApplications();
    auto tint = settingsColor(TarvelloPalette::secondaryLabelColor(), *rootView_);
    QSignalBlocker blocker(excludedApplicationsTable_);
    excludedApplicationsTable_->clear();
    for (const auto& entry : excludedApplications_) {
        auto* item = new QListWidgetItem(excludedApplicationsTable_);
        item->setSizeHint(QSize(0, exclusionRowHeight));
        auto* cell = new HintExcludedApplicationCellView();
        excludedApplicationsTable_->setItemWidget(item, cell);
        cell->configure(entry, tint);
    }
    auto toSelect = preferred ? preferred : remembered;
    excludedApplicationsTable_->setCurrentRow(-1);
    excludedApplicationsTable_->clearSelection();
    if (toSelect) {
        for (std::size_t row = 0; row < excludedApplications_.size(); ++row) {
            if (isSameExcludedApplication(excludedApplications_[row], *toSelect)) {
                excludedApplicationsTable_->setCurrentRow(static_cast<int>(row));
                break;
            }
        }
    }
    removeExcludedApplicationButton_->setEnabled(selectedExclusionRow().has_value());
}

void KeyboardSettingsViewController::showExcludedApplicationMenu() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto ownPath = MainBundle::main().bundlePath().value_or(
        MainBundle::executablePath().value_or(std::string()));
    auto candidates =
        excludedApplicationCandidates(KeyboardSettingsNeighbours::current().runningApplications(),
                                      ownPath, platform::ProcessInfo::current().processIdentifier(),
                                      TarvelloSettings::hintModeExcludedApplications());
    auto menu = std::make_shared<platform::MenuModel>();
    auto tint = settingsColor(TarvelloPalette::secondaryLabelColor(), *rootView_);
    std::weak_ptr<Link> weak = link_;
    for (const auto& candidate : candidates) {
        platform::MenuItem item;
        item.title = candidate.displayName;
        item.toolTip = candidate.bundleIdentifier.value_or(candidate.bundlePath);
        item.representedObject = candidate;
        item.image = applicationPixmap(candidate.bundlePath, 16, tint).toImage();
        item.action = [weak](const platform::MenuItem& chosen) {
            auto link = weak.lock();
            if (!link || !link->tab) {
                return;
            }
            if (const auto* entry = std::any_cast<Entry>(&chosen.representedObject)) {
                link->tab->addExcludedApplication(*entry);
            } else {
                link->tab->services_.application->beep();
            }
        };
        menu->items.push_back(std::move(item));
    }
    if (candidates.empty()) {
        platform::MenuItem none;
        none.title = "No Running Apps Available";
        none.isEnabled = false;
        menu->items.push_back(std::move(none));
    }
    menu->items.push_back(platform::MenuItem::separator());
    platform::MenuItem choose;
    choose.title = "Choose App Bundle...";
    choose.action = [weak](const platform::MenuItem&) {
        if (auto link = weak.lock(); link && link->tab) {
            link->tab->chooseExcludedApplicationFromPanel();
        }
    };
    menu->items.push_back(std::move(choose));
    platform::MenuPresenter::current().popUp(
        menu, *addExcludedApplicationButton_,
        QPointF(0, addExcludedApplicationButton_->height() + 2));
}

void KeyboardSettingsViewController::chooseExcludedApplicationFromPanel() {
    TARVELLO_CHECK_MAIN_THREAD();
    FileChooserRequest request;
    request.title = "Add Excluded App";
    request.prompt = "Add";
    request.allowedExtensions = {"desktop"};
    request.allowedTypeDescription = "Applications";
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    request.startFolder = platform::StandardFolders::systemApplications;
    request.presentation = isInShownSettingsWindow(*rootView_)
                               ? AlertPresenter::Presentation::sheetOnSettingsWindow
                               : AlertPresenter::Presentation::modal;
    std::weak_ptr<Link> weak = link_;
    services_.files->choose(request, [weak](std::optional<std::string> path) {
        auto link = weak.lock();
        if (!path || !link || !link->tab) {
            return;
        }
        link->tab->addExcludedApplication(TarvelloSettings::makeHintModeExcludedApplicationFromURL(
            platform::URL::fileURL(*path)));
    });
}

void KeyboardSettingsViewController::addExcludedApplication(const Entry& entry) {
    TARVELLO_CHECK_MAIN_THREAD();
    TarvelloSettings::setHintModeExcludedApplications(
        excludedApplicationsAdding(TarvelloSettings::hintModeExcludedApplications(), entry));
    reloadExcludedApplications(entry);
    endLayersAfterExclusionChange();
}

void KeyboardSettingsViewController::endLayersAfterExclusionChange() {
    auto& neighbours = KeyboardSettingsNeighbours::current();
    auto frontmost = neighbours.frontmostApplication();
    if (TarvelloSettings::boolForKey(TarvelloSettingsKeys::hintModeEnabled, false) && frontmost &&
        !TarvelloSettings::isHintModeExcluded(*frontmost)) {
        return;
    }
    neighbours.deactivateKeyboardLayers();
}

void KeyboardSettingsViewController::removeExcludedApplication() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto row = selectedExclusionRow();
    if (!row) {
        services_.application->beep();
        return;
    }
    auto entry = excludedApplications_[static_cast<std::size_t>(*row)];
    TarvelloSettings::setHintModeExcludedApplications(
        excludedApplicationsRemoving(TarvelloSettings::hintModeExcludedApplications(), entry));
    reloadExcludedApplications(std::nullopt);
}

} // namespace tarvello
