#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace tarvello {

// The sheet with the licences and notices of the libraries the program uses: the text,
// selectable but not editable, in a scrolling view, and Done (Return).
class SoftwareUpdateNoticesViewController final : public QDialog {
public:
    SoftwareUpdateNoticesViewController(const std::string& licenseText, const std::string& title,
                                        QWidget* parent);

    std::function<void()> onDone;

    QPlainTextEdit& textView() { return *textView_; }
    QPushButton& doneButton() { return *doneButton_; }
    void finish();

protected:
    void reject() override;

private:
    QPlainTextEdit* textView_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};

} // namespace tarvello
