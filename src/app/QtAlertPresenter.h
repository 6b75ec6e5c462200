#pragma once

#include "shell/ShellServices.h"

#include <QDialog>

#include <cstddef>
#include <optional>

class QLineEdit;

namespace tarvello {

// One alert as a dialog: the style's icon, the message in bold over the informative text, the
// optional text field, and the buttons from the right, the first one the default (Return).
// Escape chooses "Cancel" when there is one.
class AlertDialog final : public QDialog {
public:
    AlertDialog(const Alert& alert, const std::optional<AlertTextField>& field, QWidget* parent);

    // The position of the button that ended it; "Cancel" (else the last) when it was dismissed.
    std::size_t chosenButton() const { return chosen_; }
    QLineEdit* textField() const { return field_; }
    AlertResponse response() const;

    void reject() override;

private:
    std::size_t chosen_ = 0;
    std::size_t cancelButton_ = 0;
    QLineEdit* field_ = nullptr;
};

// Alerts of the program as dialogs. A sheet is a dialog that blocks only the shown settings
// window and answers later; without that window it runs modally like any other alert.
class QtAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert& alert, Presentation presentation, Completion completion) override;
    void presentWithTextField(const Alert& alert, const AlertTextField& field,
                              Presentation presentation, Completion completion) override;

private:
    void run(const Alert& alert, const std::optional<AlertTextField>& field,
             Presentation presentation, Completion completion);
};

} // namespace tarvello
