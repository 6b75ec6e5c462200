// Prepares a fresh isolated demo runtime under the system's temporary folder and prints its
// root and run token, one per line, for the run script.

#include "platform/fs/StandardFolders.h"
#include "shell/IsolatedDemoRuntime.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

// A small picture of its own for every name, so the Launcher shows real, distinct images.
bool writeDemoImage(const std::string& path, std::string_view name) {
    auto hue = static_cast<int>(std::hash<std::string_view>{}(name) % 360);
    QImage image(480, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 480, 300);
    background.setColorAt(0, QColor::fromHsv(hue, 140, 235));
    background.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 150));
    painter.setBrush(background);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(0, 0, 480, 300, 28, 28);
    painter.setBrush(QColor(255, 255, 255, 190));
    painter.drawRoundedRect(40, 40, 400, 36, 12, 12);
    for (int column = 0; column < 4; ++column) {
        painter.setBrush(QColor::fromHsv((hue + 90 * column) % 360, 120, 250, 220));
        painter.drawRoundedRect(40 + column * 102, 110, 86, 150, 14, 14);
    }
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace

int main() {
    auto runtime = tarvello::prepareIsolatedDemoRuntime(
        tarvello::platform::StandardFolders::temporary(), writeDemoImage);
    if (!runtime) {
        std::fputs("could not prepare an isolated demo runtime\n", stderr);
        return 1;
    }
    std::printf("%s\n%s\n", runtime->root.c_str(), runtime->token.c_str());
    return 0;
}
