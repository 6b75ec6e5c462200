#include "platform/ui/RecordingMenuPresenter.h"

#include "platform/ui/MenuModel.h"

namespace tarvello::platform {

void RecordingMenuPresenter::popUp(std::shared_ptr<const MenuModel> menu, QWidget& view,
                                   QPointF point) {
    dismiss();
    presentations_.push_back({menu, &view, point});
    isOpen_ = true;
    if (menu->willOpen) {
        menu->willOpen();
    }
}

const RecordingMenuPresenter::Presentation* RecordingMenuPresenter::open() const {
    return isOpen_ ? &presentations_.back() : nullptr;
}

bool RecordingMenuPresenter::choose(std::initializer_list<std::string_view> path) {
    if (!isOpen_ || path.size() == 0) {
        return false;
    }
    const MenuModel* menu = presentations_.back().menu.get();
    const MenuItem* item = nullptr;
    for (auto title : path) {
        item = menu ? menu->item(title) : nullptr;
        if (!item || !item->isEnabled) {
            return false;
        }
        menu = item->submenu.get();
    }
    if (!item->action || item->submenu) {
        return false;
    }
    auto chosen = *item;
    dismiss();
    chosen.action(chosen);
    return true;
}

void RecordingMenuPresenter::dismiss() {
    if (!isOpen_) {
        return;
    }
    isOpen_ = false;
    if (const auto& menu = presentations_.back().menu; menu->didClose) {
        menu->didClose();
    }
}

ScopedRecordingMenuPresenter::ScopedRecordingMenuPresenter()
    : presenter_(std::make_shared<RecordingMenuPresenter>()), installed_(presenter_) {}

} // namespace tarvello::platform
