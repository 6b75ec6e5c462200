#include "bar/SpaceStackView.h"

#include "bar/SpaceItemButton.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>
#include <QPointer>

#include <cmath>
#include <map>

namespace tarvello {

SpaceStackView::SpaceStackView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

SpaceItemButton* SpaceStackView::makeButton() {
    auto* made = new SpaceItemButton(this);
    QPointer<SpaceStackView> weak(this);
    QObject::connect(made, &QAbstractButton::clicked, this, [weak, made] {
        if (weak && weak->pressHandler) {
            weak->pressHandler(*made);
        }
    });
    made->hoverTitleHandler = [weak](SpaceItemButton& source, std::optional<std::string> title) {
        if (weak && weak->hoverTitleHandler) {
            weak->hoverTitleHandler(source, std::move(title));
        }
    };
    made->contextMenuHandler = [weak](SpaceItemButton& source) {
        if (weak && weak->contextMenuHandler) {
            weak->contextMenuHandler(source);
        }
    };
    made->show();
    return made;
}

void SpaceStackView::rebuild(const std::vector<TarvelloSpaceItem>& items, bool isExpanded,
                             std::optional<std::uint32_t> selectedSpaceWindowID) {
    std::map<std::string, SpaceItemButton*> existing;
    for (auto* each : buttons_) {
        existing[each->identifier()] = each;
    }
    std::vector<SpaceItemButton*> shown;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        auto found = existing.find(spaceItemButtonIdentifier(item));
        SpaceItemButton* each = nullptr;
        if (found != existing.end() && found->second) {
            each = found->second;
            found->second = nullptr; // used
        } else {
            each = makeButton();
        }
        bool selected = item.windowID && selectedSpaceWindowID == item.windowID;
        each->configure(item, selected, showsLeadingGroupDivider(items, index, isExpanded));
        shown.push_back(each);
    }
    for (auto& [identifier, unused] : existing) {
        if (unused) {
            if (buttonRemovedHandler) {
                buttonRemovedHandler(*unused);
            }
            unused->hide();
            unused->deleteLater();
        }
    }
    buttons_ = std::move(shown);
    isExpanded_ = isExpanded;
    layout_ = SpaceStackLayout::make(buttons_.size(), isExpanded, height());
    placeButtons();
    update();
}

SpaceItemButton* SpaceStackView::button(std::uint32_t windowID) const {
    for (auto* each : buttons_) {
        if (each->tag() == windowID) {
            return each;
        }
    }
    return nullptr;
}

void SpaceStackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_ = SpaceStackLayout::make(buttons_.size(), isExpanded_, height());
    placeButtons();
}

void SpaceStackView::placeButtons() {
    for (std::size_t index = 0; index < buttons_.size() && index < layout_.buttons.size();
         ++index) {
        const auto& frame = layout_.buttons[index];
        buttons_[index]->setGeometry(static_cast<int>(frame.x), static_cast<int>(frame.y),
                                     static_cast<int>(frame.width), static_cast<int>(frame.height));
    }
}

void SpaceStackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    auto colour = platform::resolvedQColor(TarvelloPalette::dividerColor(),
                                           platform::widgetAppearance(*this));
    for (std::size_t index = 0; index < buttons_.size() && index < layout_.buttons.size();
         ++index) {
        if (buttons_[index]->showsLeadingDivider()) {
            auto line = SpaceStackLayout::leadingDivider(layout_.buttons[index]);
            painter.fillRect(QRectF(line.x, line.y, line.width, line.height), colour);
        }
    }
}

} // namespace tarvello
