// Runs Qt the way the program does (an application on the stack, work on its event loop) and
// paints a view of ours; with "--leak" the view's paint handler drops an image it allocated. Run
// under LeakSanitizer with the project's suppressions, the first run must be quiet and the second
// must report the image: the paint handler runs below Qt's event dispatch, so every frame above
// it is Qt's, and a suppression of whole Qt libraries would hide it.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {

class ProbeView final : public QWidget {
public:
    explicit ProbeView(bool leaks) : leaks_(leaks) { resize(120, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* cache = new QImage(size(), QImage::Format_ARGB32_Premultiplied);
        cache->fill(Qt::white);
        QPainter(this).drawImage(0, 0, *cache);
        if (!leaks_) {
            delete cache;
        }
    }

private:
    bool leaks_;
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bool leaks = argc > 1 && std::strcmp(argv[1], "--leak") == 0;
    QApplication application(argc, argv);
    ProbeView view(leaks);
    view.show();
    QTimer::singleShot(0, [&view] {
        view.grab();
        QApplication::quit();
    });
    return QApplication::exec();
}
