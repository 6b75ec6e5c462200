// A window that is one tall scroll area of rows of text, for the runs that scroll other
// applications' views with the keys.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QString>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QScrollArea area;
    area.setWindowTitle("Tall Scroll Area");
    QString text;
    for (int row = 1; row <= 2000; ++row) {
        text += QString("row %1\n").arg(row);
    }
    auto* content = new QLabel(text);
    content->setMargin(8);
    area.setWidget(content);
    area.resize(640, 600);
    area.show();
    return application.exec();
}
