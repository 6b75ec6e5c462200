#include "app/QtAlertPresenter.h"

#include "platform/ui/Fonts.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsWindowLookup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace tarvello {

namespace {

constexpr int dialogWidth = 420;
// The texts' column: the dialog less its margins, the icon and the space beside it.
constexpr int textWidth = dialogWidth - 20 - 20 - 48 - 16;
// Taller texts scroll, so that the dialog stays on any screen.
constexpr int longestTextHeight = 360;

QStyle::StandardPixmap iconOf(Alert::Style style) {
    switch (style) {
    case Alert::Style::warning:
        return QStyle::SP_MessageBoxWarning;
    case Alert::Style::informational:
        return QStyle::SP_MessageBoxInformation;
    case Alert::Style::critical:
        return QStyle::SP_MessageBoxCritical;
    }
    return QStyle::SP_MessageBoxWarning;
}

QLabel* makeText(const std::string& text, const platform::FontSpec& font, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setFont(platform::qFont(font));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A wrapped text as tall as it is at the column's width: in a dialog of fixed width its layout
// would give it the height of an unwrapped guess and cut the rest.
QWidget* wholeText(QLabel* label, QWidget* parent) {
    auto height = label->heightForWidth(textWidth);
    if (height <= longestTextHeight) {
        label->setFixedHeight(height);
        return label;
    }
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto width = textWidth - scroll->verticalScrollBar()->sizeHint().width();
    label->setFixedSize(width, label->heightForWidth(width));
    scroll->setWidget(label);
    scroll->setFixedSize(textWidth, longestTextHeight);
    return scroll;
}

} // namespace

AlertDialog::AlertDialog(const Alert& alert, const std::optional<AlertTextField>& field,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(alert.messageText));
    setFixedWidth(dialogWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(iconOf(alert.style)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(wholeText(
        makeText(alert.messageText, platform::systemFont(13, platform::FontWeight::semibold), this),
        this));
    if (!alert.informativeText.empty()) {
        column->addWidget(
            wholeText(makeText(alert.informativeText, platform::systemFont(11), this), this));
    }
    if (field) {
        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("alertTextField"));
        field_->setPlaceholderText(QString::fromStdString(field->placeholder));
        field_->setFixedSize(static_cast<int>(field->width), static_cast<int>(field->height));
        column->addWidget(field_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    cancelButton_ = titles.size() - 1;
    // The first button stands at the right, as the default.
    for (std::size_t index = titles.size(); index-- > 0;) {
        auto* button = new QPushButton(buttonTitle(titles[index]), this);
        button->setObjectName(QStringLiteral("alertButton%1").arg(index));
        if (titles[index] == "Cancel") {
            cancelButton_ = index;
        }
        if (index == 0) {
            button->setDefault(true);
        }
        connect(button, &QPushButton::clicked, this, [this, index] {
            chosen_ = index;
            accept();
        });
        buttons->addWidget(button);
    }
    column->addSpacing(4);
    column->addLayout(buttons);
    layout->addLayout(column, 1);
    if (field_) {
        field_->setFocus();
    }
}

AlertResponse AlertDialog::response() const {
    return {chosen_, field_ ? field_->text().toStdString() : std::string()};
}

void AlertDialog::reject() {
    chosen_ = cancelButton_;
    QDialog::reject();
}

void QtAlertPresenter::present(const Alert& alert, Presentation presentation,
                               Completion completion) {
    run(alert, std::nullopt, presentation, std::move(completion));
}

void QtAlertPresenter::presentWithTextField(const Alert& alert, const AlertTextField& field,
                                            Presentation presentation, Completion completion) {
    run(alert, field, presentation, std::move(completion));
}

void QtAlertPresenter::run(const Alert& alert, const std::optional<AlertTextField>& field,
                           Presentation presentation, Completion completion) {
    auto* window =
        presentation == Presentation::sheetOnSettingsWindow ? shownSettingsWindow() : nullptr;
    if (!window) {
        AlertDialog dialog(alert, field, nullptr);
        dialog.exec();
        if (completion) {
            completion(dialog.response());
        }
        return;
    }
    auto* sheet = new AlertDialog(alert, field, window);
    sheet->setWindowModality(Qt::WindowModal);
    applyAppearanceOfWindow(*sheet, *window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, sheet,
                     [sheet, completion = std::move(completion)](int) {
                         if (completion) {
                             completion(sheet->response());
                         }
                     });
    sheet->open();
}

} // namespace tarvello
