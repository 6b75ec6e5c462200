#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include <string>
#include <vector>

namespace tarvello::testing {

// The other desktop's key symbols: Command, Option, Control and Shift. This desktop names keys
// Ctrl, Alt, Super and Shift (platform::keyText).
inline const QRegularExpression& otherDesktopKeySymbols() {
    static const QRegularExpression symbols(QString::fromUtf8("[\u2318\u2325\u2303\u21E7]"));
    return symbols;
}

// Every text a person reads or hears in the program's widgets, the hidden ones too: tool tips,
// labels, button titles, placeholders, menu entries of pop-up buttons, accessible names and
// descriptions.
inline std::vector<QString> shownTextsOfAllWidgets() {
    std::vector<QString> texts;
    for (const auto* widget : QApplication::allWidgets()) {
        texts.push_back(widget->toolTip());
        texts.push_back(widget->accessibleName());
        texts.push_back(widget->accessibleDescription());
        texts.push_back(widget->windowTitle());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts.push_back(label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts.push_back(button->text());
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            texts.push_back(field->placeholderText());
        } else if (const auto* popUp = qobject_cast<const QComboBox*>(widget)) {
            for (int index = 0; index < popUp->count(); ++index) {
                texts.push_back(popUp->itemText(index));
            }
        }
    }
    return texts;
}

// The texts of all widgets that name a key with the other desktop's symbols.
inline std::vector<std::string> otherDesktopKeyTextsOfAllWidgets() {
    std::vector<std::string> found;
    for (const auto& text : shownTextsOfAllWidgets()) {
        if (text.contains(otherDesktopKeySymbols())) {
            found.push_back(text.toStdString());
        }
    }
    return found;
}

} // namespace tarvello::testing
