#pragma once

#include "platform/ui/MenuPresenter.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// For tests: remembers every menu shown and keeps the last one open until the test chooses an
// item or dismisses it, as a person at the menu would.
class RecordingMenuPresenter final : public MenuPresenter {
public:
    struct Presentation {
        std::shared_ptr<const MenuModel> menu;
        QPointer<QWidget> view;
        QPointF point;
    };

    void popUp(std::shared_ptr<const MenuModel> menu, QWidget& view, QPointF point) override;
    QSizeF size(const MenuModel&) override { return menuSize; }

    // What `size` answers.
    QSizeF menuSize;

    const std::vector<Presentation>& presentations() const { return presentations_; }
    // The menu open now.
    const Presentation* open() const;
    // Closes the open menu by choosing the item at `path` (titles from the menu down through
    // its submenus): `didClose`, then the item's action. False, the menu left open, when no
    // enabled item with an action stands there.
    bool choose(std::initializer_list<std::string_view> path);
    // Closes the open menu without a choice.
    void dismiss();

private:
    std::vector<Presentation> presentations_;
    bool isOpen_ = false;
};

// Installs a recording presenter for the life of a test.
class ScopedRecordingMenuPresenter final {
public:
    ScopedRecordingMenuPresenter();
    ScopedRecordingMenuPresenter(const ScopedRecordingMenuPresenter&) = delete;
    ScopedRecordingMenuPresenter& operator=(const ScopedRecordingMenuPresenter&) = delete;

    RecordingMenuPresenter& operator*() { return *presenter_; }
    RecordingMenuPresenter* operator->() { return presenter_.get(); }

private:
    std::shared_ptr<RecordingMenuPresenter> presenter_;
    ScopedServiceOverride<MenuPresenter> installed_;
};

} // namespace tarvello::platform
