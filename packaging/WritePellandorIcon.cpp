// Writes pellandor's window icon as the PNG its desktop entry shows, so that the menu and the
// window show the same picture from one drawing.
#include "PellandorIcon.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-pellandor-icon FILE.png\n");
        return 2;
    }
    // Run during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!pellandorIcon().pixmap(QSize(64, 64)).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "write-pellandor-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
