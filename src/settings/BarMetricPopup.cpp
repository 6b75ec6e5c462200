#include "settings/BarMetricPopup.h"

#include "settings/BarMetricMenu.h"

#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tarvello {

namespace {

constexpr int rawValueRole = Qt::UserRole;
constexpr int titleRole = Qt::UserRole + 1;
constexpr int indentationWidth = 4; // spaces per level in the open list

} // namespace

BarMetricPopup::BarMetricPopup(QWidget* parent) : QComboBox(parent) {
    auto* model = qobject_cast<QStandardItemModel*>(this->model());
    for (const auto& entry : barMetricMenuItems()) {
        using Kind = BarMetricMenuItem::Kind;
        if (entry.kind == Kind::separator) {
            insertSeparator(count());
            continue;
        }
        auto title = QString::fromStdString(entry.title);
        auto shown = QString(entry.indentationLevel * indentationWidth, QLatin1Char(' ')) + title;
        auto* item = new QStandardItem(shown);
        item->setData(title, titleRole);
        if (entry.kind == Kind::header) {
            item->setFlags(Qt::NoItemFlags);
        } else {
            item->setData(QString::fromStdString(entry.rawValue), rawValueRole);
        }
        model->appendRow(item);
    }
    setCurrentIndex(-1);
}

std::optional<std::string> BarMetricPopup::selectedRawValue() const {
    auto value = currentData(rawValueRole);
    if (currentIndex() < 0 || !value.isValid()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void BarMetricPopup::selectRawValue(const std::string& rawValue) {
    int found = findData(QString::fromStdString(rawValue), rawValueRole);
    if (found >= 0) {
        setCurrentIndex(found);
    }
}

QString BarMetricPopup::selectedTitle() const {
    return currentData(titleRole).toString();
}

void BarMetricPopup::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = selectedTitle();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace tarvello
