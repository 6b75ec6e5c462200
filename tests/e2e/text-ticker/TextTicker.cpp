// A window whose label changes its text every second, as a clock with seconds does: an
// application that keeps telling the accessibility bus of changes while nothing else happens.
// Its button gives a hint layer something to label.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    // Published on the bus whatever the session's switch says.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? argv[1] : "text ticker");
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("tick 0");
    layout->addWidget(label);
    layout->addWidget(new QPushButton("Press"));
    window.resize(240, 120);
    window.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, label,
                     [&] { label->setText(QString("tick %1").arg(++ticks)); });
    timer.start(1000);
    return application.exec();
}
