#pragma once

#include "platform/desktop/PreviewContentType.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QAbstractScrollArea;

namespace tarvello::platform {

// A file's preview inside a window of the program: images drawn to fit, text-like files in a
// read-only text view, PDF documents page after page, anything else (folders included) as its
// icon and name. Documents run top-down. Main thread.
class PreviewView final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { image, text, pdf, placeholder };

    struct Options {
        bool isFolder = false;
        // Show the file as text whatever its content type says.
        bool treatAsText = false;
        // Show this text in place of the file's content (a format the toolkit cannot read).
        std::optional<std::string> shownText = std::nullopt;
    };

    // None when the file is gone or previews are made to fail.
    static std::unique_ptr<PreviewView> make(const std::string& path, Options options,
                                             QWidget* parent = nullptr);
    // Makes every later `make` fail, for tests of what happens then.
    static void setFailsForTesting(bool fails);
    static PreviewContentType contentType(const std::string& path);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The first scroll area holding a document, depth first; none for a picture or an icon.
    QAbstractScrollArea* firstDocumentScrollArea() const;
    // The front-most document scroll area under `point` of this view; none outside it.
    QAbstractScrollArea* documentScrollAreaAt(QPoint point) const;
    // The widget that takes keys handed to the preview.
    QWidget* keyTarget() const;

private:
    PreviewView(std::string path, Kind kind, QWidget* parent);

    std::string path_;
    Kind kind_;
};

} // namespace tarvello::platform
