#include "settings/SoftwareUpdateNoticesViewController.h"

#include "platform/ui/Fonts.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvello {

SoftwareUpdateNoticesViewController::SoftwareUpdateNoticesViewController(
    const std::string& licenseText, const std::string& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(title));
    setSizeGripEnabled(true);
    setMinimumSize(460, 320);
    resize(600, 460);
    textView_ = new QPlainTextEdit(this);
    textView_->setReadOnly(true);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView_->setFont(platform::qFont(platform::monospacedSystemFont(11)));
    textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textView_->document()->setDocumentMargin(12);
    textView_->setPlainText(QString::fromStdString(licenseText));
    textView_->setAccessibleName(windowTitle());
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setDefault(true);
    doneButton_->setFont(platform::qFont(platform::systemFont(13)));
    connect(doneButton_, &QPushButton::clicked, this, [this] { finish(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(textView_, 1);
    layout->addWidget(doneButton_, 0, Qt::AlignRight);
}

void SoftwareUpdateNoticesViewController::finish() {
    if (onDone) {
        onDone();
    }
}

// Escape ends the sheet as Done does.
void SoftwareUpdateNoticesViewController::reject() {
    finish();
}

} // namespace tarvello
