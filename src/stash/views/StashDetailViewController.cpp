#include "stash/views/StashDetailViewController.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/QtPasteboard.h"
#include "runtime/LaunchSwitches.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashItemActionServices.h"
#include "stash/StashItemFactory.h"
#include "stash/StashNotesStore.h"
#include "stash/StashStore.h"
#include "stash/views/StashQuickLookPanelController.h"
#include "stash/views/StashView.h"

#include <QAbstractButton>
#include <QMimeData>
#include <QToolButton>

namespace tarvello {

namespace {

void beep() {
    if (const auto& beep = StashItemActionServices::current().beep) {
        beep();
    }
}

} // namespace

StashDetailViewController::StashDetailViewController(Services services)
    : services_(std::move(services)) {}

StashDetailViewController::~StashDetailViewController() {
    *alive_ = false;
}

StashDetailView& StashDetailViewController::detailView() {
    if (!view_) {
        auto lock = services_.makeLockToggleButton ? services_.makeLockToggleButton()
                                                   : std::make_unique<QToolButton>();
        // The note is neither read nor written in demo mode.
        auto note = isDemoModeEnabled() ? std::string() : StashNotesStore::shared().cachedText();
        view_ = std::make_unique<StashDetailView>(makeHandlers(), std::move(lock), note);
    }
    return *view_;
}

std::optional<StashItem>
StashDetailViewController::findStashItem(const platform::UUID& identifier) const {
    if (isDemoModeEnabled() && view_) {
        // The demo shelf is not the shared one: look among the items shown.
        for (const auto& item : view_->stashItems()) {
            if (item.id == identifier) {
                return item;
            }
        }
        return std::nullopt;
    }
    return sourceView_ ? sourceView_->findStashItem(identifier) : std::nullopt;
}

StashDetailView::Handlers StashDetailViewController::makeHandlers() {
    // The view lives no longer than this controller: the handlers may hold it plainly.
    StashDetailView::Handlers handlers;
    auto withSource = [this](auto action) {
        return [this, action](auto&&... arguments) {
            if (sourceView_) {
                action(*sourceView_, arguments...);
            }
        };
    };
    handlers.open = withSource([this](StashView& source, const platform::UUID& id) {
        if (auto item = findStashItem(id)) {
            source.openItem(*item);
        }
    });
    handlers.openWithApplications = [this](const platform::UUID& id) {
        auto item = findStashItem(id);
        return item && sourceView_ ? sourceView_->openWithApplicationOptions(*item)
                                   : std::vector<StashOpenApplicationOption>{};
    };
    handlers.openWithApplication =
        withSource([this](StashView& source, const platform::UUID& id, const platform::URL& app) {
            if (auto item = findStashItem(id)) {
                source.openItemWithApplication(*item, app);
            }
        });
    handlers.remove = withSource([this](StashView&, const platform::UUID& id) {
        if (isDemoModeEnabled()) {
            return;
        }
        if (findStashItem(id)) {
            StashStore::shared().removeItem(id);
        }
    });
    handlers.quickLook =
        withSource([this](StashView& source, const platform::UUID& id, QWidget& row) {
            if (isDemoModeEnabled()) {
                if (auto item = findStashItem(id)) {
                    auto result = source.quickLookPreviewFileStore().preview(*item);
                    if (auto* preview = std::get_if<StashQuickLookPreview>(&result)) {
                        StashQuickLookPanelController::shared().show(*preview, &row);
                    } else {
                        beep();
                    }
                }
                return;
            }
            source.quickLookStashItem(id, &row);
        });
    handlers.clipboardPaste =
        withSource([](StashView& source, const StashItem& item) { source.pasteItem(item); });
    handlers.clipboardOpenWithApplications = [this](const StashItem& item) {
        return sourceView_ ? sourceView_->openWithApplicationOptions(item)
                           : std::vector<StashOpenApplicationOption>{};
    };
    handlers.clipboardOpenWithApplication =
        withSource([](StashView& source, const StashItem& item, const platform::URL& app) {
            source.openItemWithApplication(item, app);
        });
    handlers.clipboardQuickLook =
        withSource([](StashView& source, const StashItem& item, QWidget& row) {
            auto result = source.quickLookPreviewFileStore().preview(item);
            if (auto* preview = std::get_if<StashQuickLookPreview>(&result)) {
                StashQuickLookPanelController::shared().show(*preview, &row);
            } else {
                beep();
            }
        });
    handlers.canAcceptDrop = [this](const QMimeData& data) {
        if (!sourceView_ || !sourceView_->isStashEnabled()) {
            return false;
        }
        platform::QtDragPasteboard pasteboard(data);
        return !makeStashItemsFromPasteboard(pasteboard, true, false).empty();
    };
    handlers.drop = [this](const QMimeData& data) {
        if (!sourceView_ || !sourceView_->isStashEnabled()) {
            return false;
        }
        platform::QtDragPasteboard pasteboard(data);
        auto items = makeStashItemsFromPasteboard(pasteboard, true, false);
        if (items.empty()) {
            return false;
        }
        StashStore::shared().addItems(std::move(items));
        return true;
    };
    handlers.dragTarget = [this](bool targeted) {
        if (services_.dragTargeted) {
            services_.dragTargeted(targeted);
        }
    };
    handlers.clipboardItems = [] {
        if (isDemoModeEnabled()) {
            return std::vector<StashItem>{};
        }
        auto& history = StashClipboardHistoryStore::shared();
        history.pollPasteboard();
        return history.items();
    };
    if (!isDemoModeEnabled()) {
        handlers.saveNote = [](const std::string& text) {
            StashNotesStore::shared().setText(text);
        };
    }
    return handlers;
}

void StashDetailViewController::beginPresentation(StashView& source) {
    sourceView_ = &source;
    auto& view = detailView();
    if (!view.isPresentationActive()) {
        view.beginPresentation();
        auto& center = platform::NotificationCenter::defaultCenter();
        std::weak_ptr<bool> alive = alive_;
        auto whileAlive = [this, alive](auto action) {
            return [this, alive, action](const platform::Notification&) {
                if (alive.lock() && view_ && view_->isPresentationActive()) {
                    action(*this);
                }
            };
        };
        clipboardObserver_ = center.addObserver(
            TarvelloStashClipboardHistoryItemsDidChange, nullptr, platform::DispatchQueue::main(),
            whileAlive([](StashDetailViewController& controller) {
                controller.view_->reloadClipboardItems(true);
            }));
        stashObserver_ = center.addObserver(TarvelloStashStoreItemsDidChange, nullptr,
                                            platform::DispatchQueue::main(),
                                            whileAlive([](StashDetailViewController& controller) {
                                                controller.reloadStashItems();
                                            }));
        view.reloadClipboardItems(false);
    }
    view.applyAppearance();
    reloadStashItems();
    platform::Log::component("Stash",
                             "detail shown with " + std::to_string(view.stashItems().size()) +
                                 " shelf items and " +
                                 std::to_string(view.clipboardItems().size()) + " clipboard items");
}

void StashDetailViewController::endPresentation() {
    sourceView_ = nullptr;
    stashObserver_.reset();
    clipboardObserver_.reset();
    if (view_) {
        view_->endPresentation();
    }
}

void StashDetailViewController::reloadStashItems() {
    auto& view = detailView();
    if (!view.isPresentationActive()) {
        return;
    }
    if (isDemoModeEnabled()) {
        view.setStashItems(services_.demoStashItems ? services_.demoStashItems()
                                                    : std::vector<StashItem>{});
        return;
    }
    view.setStashItems(sourceView_ ? StashStore::shared().items() : std::vector<StashItem>{});
}

} // namespace tarvello
