// Writes the program's icon into a hicolor icon theme folder at the usual sizes:
// OUT/<N>x<N>/apps/<NAME>.png.
#include "platform/program_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    // This is set before QGuiApplication is built, since that picks the platform; a platform the
    // caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A wrong argument count exits with 2 and a drawing failure with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_icons OUT NAME\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = slidevane::ProgramIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // For OUT "icons" and size 48, the folder is icons/48x48/apps; mkpath's result is
        // unchecked, so a missing folder shows up as a failed save.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        QDir().mkpath(folder);
        const QPixmap pixmap = icon.pixmap(size, size);
        // An icon can hand back a pixmap smaller than asked; that counts as failure, as does a
        // failed save, and the first failure stops the remaining sizes.
        if (pixmap.size() != QSize(size, size) ||
            !pixmap.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "draw_icons: cannot draw the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
