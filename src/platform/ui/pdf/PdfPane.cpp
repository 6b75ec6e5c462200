// The PDF preview pane, built as a module of its own and loaded at the first PDF preview: the
// PDF libraries weigh more on the program's start than anything the bar draws, and most
// sessions never preview a PDF.

#include <QFrame>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QString>
#include <QWidget>

extern "C" __attribute__((visibility("default"))) QWidget* tarvelloMakePdfPane(const char* path,
                                                                               QWidget* parent) {
    auto* document = new QPdfDocument(parent);
    if (document->load(QString::fromUtf8(path)) != QPdfDocument::Error::None) {
        delete document;
        return nullptr;
    }
    auto* view = new QPdfView(parent);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setFrameShape(QFrame::NoFrame);
    view->setObjectName("PreviewPDF");
    // Pages render on the main thread: a preview shows a page or two at a time, and Qt's render
    // thread outlives the view.
    for (auto* renderer : view->findChildren<QPdfPageRenderer*>())
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    return view;
}
