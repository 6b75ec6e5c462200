#include "settings/QtFileChooser.h"

#include "platform/fs/StandardFolders.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsWindowLookup.h"

#include <QFileDialog>
#include <QStringList>

#include <memory>

namespace tarvello {

namespace {

QString nameFilter(const FileChooserRequest& request) {
    if (request.allowedExtensions.empty()) {
        return {};
    }
    QStringList patterns;
    for (const auto& extension : request.allowedExtensions) {
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    }
    auto description = request.allowedTypeDescription.empty()
                           ? QStringLiteral("Files")
                           : QString::fromStdString(request.allowedTypeDescription);
    return description + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
}

void configure(QFileDialog& dialog, const FileChooserRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    bool save = request.kind == FileChooserRequest::Kind::save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dialog.setFileMode(QFileDialog::AnyFile);
    } else if (request.canChooseDirectories && !request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories && !save);
    if (!request.prompt.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    }
    if (auto filter = nameFilter(request); !filter.isEmpty()) {
        dialog.setNameFilter(filter);
        if (save) {
            dialog.setDefaultSuffix(QString::fromStdString(request.allowedExtensions.front()));
        }
    }
    // Not the working folder, which is the terminal's when the program was started from one.
    dialog.setDirectory(
        QString::fromStdString(request.startFolder.value_or(platform::StandardFolders::home())));
    if (!request.defaultName.empty()) {
        dialog.selectFile(QString::fromStdString(request.defaultName));
    }
}

std::optional<std::string> chosenPath(const QFileDialog& dialog, int result) {
    auto files = dialog.selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty()) {
        return std::nullopt;
    }
    return files.front().toStdString();
}

} // namespace

void QtFileChooser::choose(const FileChooserRequest& request, Completion completion) {
    auto* sheetParent = request.presentation == AlertPresenter::Presentation::sheetOnSettingsWindow
                            ? shownSettingsWindow()
                            : nullptr;
    if (!sheetParent) {
        QFileDialog dialog;
        configure(dialog, request);
        auto result = dialog.exec();
        if (completion) {
            completion(chosenPath(dialog, result));
        }
        return;
    }
    auto* dialog = new QFileDialog(sheetParent);
    configure(*dialog, request);
    dialog->setWindowModality(Qt::WindowModal);
    applyAppearanceOfWindow(*dialog, *sheetParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         if (completion) {
                             completion(chosenPath(*dialog, result));
                         }
                     });
    dialog->open();
}

} // namespace tarvello
