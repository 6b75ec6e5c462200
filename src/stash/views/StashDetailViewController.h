#pragma once

#include "platform/core/NotificationCenter.h"
#include "stash/StashItem.h"
#include "stash/views/StashDetailView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;

namespace tarvello {

class StashView;

// Connects the one Stash detail view to the shelf, the clipboard history, the quick note and
// the Stash button of the bar it shows above; made once by the detail panel host. Main thread.
class StashDetailViewController final {
public:
    struct Services {
        std::function<std::unique_ptr<QAbstractButton>()> makeLockToggleButton;
        // Told while a drag the Stash takes highlights the detail.
        std::function<void(bool targeted)> dragTargeted;
        // The shelf shown in demo mode.
        std::function<std::vector<StashItem>()> demoStashItems;
    };

    explicit StashDetailViewController(Services services);
    ~StashDetailViewController();
    StashDetailViewController(const StashDetailViewController&) = delete;
    StashDetailViewController& operator=(const StashDetailViewController&) = delete;

    // Made on first use, then kept.
    StashDetailView& detailView();
    StashView* sourceView() const { return sourceView_.data(); }

    // The host shows the detail above `source`'s bar, or hides it.
    void beginPresentation(StashView& source);
    void endPresentation();
    // Hands the shelf (the demo items in demo mode) to the view while it is presented.
    void reloadStashItems();

private:
    StashDetailView::Handlers makeHandlers();
    // The shelf item with that identifier: on the shelf, or in demo mode among those shown.
    std::optional<StashItem> findStashItem(const platform::UUID& identifier) const;

    Services services_;
    std::unique_ptr<StashDetailView> view_;
    QPointer<StashView> sourceView_;
    platform::ObserverToken stashObserver_;
    platform::ObserverToken clipboardObserver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tarvello
