#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace tarvello {

// The quick note's plain-text editor. Insertions (typing, pastes, drops, committed input
// method text) are cut to the room the note's limit leaves; composing text is not committed
// until the input method says so. Main thread.
class StashNotesEditor final : public QPlainTextEdit {
public:
    explicit StashNotesEditor(QWidget* parent = nullptr);

    // An input method is composing: what shows is not the note yet.
    bool isComposing() const;
    // Inserts `text` in place of the selection, cut to what fits.
    void insertWithinLimit(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The part of `text` that fits in place of the selection.
    QString allowedInsertion(const QString& text) const;
};

} // namespace tarvello
