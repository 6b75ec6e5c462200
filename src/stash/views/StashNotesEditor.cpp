#include "stash/views/StashNotesEditor.h"

#include "platform/text/Graphemes.h"
#include "platform/ui/OverlayScrollBar.h"
#include "stash/StashNotesStore.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

namespace tarvello {

namespace {

std::size_t characterCount(const QString& text) {
    return platform::graphemeCount(text.toStdString());
}

} // namespace

StashNotesEditor::StashNotesEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("stashNotesEditor");
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    platform::OverlayScrollBar::install(*this);
    setTabChangesFocus(false);
    document()->setDocumentMargin(5);
}

bool StashNotesEditor::isComposing() const {
    auto* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

QString StashNotesEditor::allowedInsertion(const QString& text) const {
    auto note = characterCount(toPlainText());
    auto replaced = characterCount(textCursor().selectedText());
    auto utf8 = text.toStdString();
    auto allowed = allowedNoteReplacement(note, replaced, utf8);
    return allowed.size() == utf8.size() ? text : QString::fromStdString(std::string(allowed));
}

void StashNotesEditor::insertWithinLimit(const QString& text) {
    auto allowed = allowedInsertion(text);
    if (!allowed.isEmpty()) {
        insertPlainText(allowed);
    }
}

void StashNotesEditor::keyPressEvent(QKeyEvent* event) {
    auto text = event->text();
    bool typesText = !text.isEmpty() && text.at(0).isPrint() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (typesText && allowedInsertion(text) != text) {
        insertWithinLimit(text);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (allowedInsertion("\n").isEmpty()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void StashNotesEditor::inputMethodEvent(QInputMethodEvent* event) {
    auto commit = event->commitString();
    if (!commit.isEmpty()) {
        auto allowed = allowedInsertion(commit);
        if (allowed != commit) {
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(allowed, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&cut);
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void StashNotesEditor::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) {
        insertWithinLimit(source->text());
    }
}

} // namespace tarvello
