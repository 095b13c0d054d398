#include "platform/pointer_file.h"

#include "common/failure.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace slidevane {

namespace {

// A .cur file keeps the hot spot of its first image where an icon keeps planes and bit count:
// bytes 10 to 13, after the 6-byte directory header and 4 bytes of the first entry.
QPoint hotSpotOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return QPoint(-1, -1);
    const QByteArray head = file.read(14);
    if (head.size() < 14 || qFromLittleEndian<quint16>(head.constData() + 2) != 2)
        return QPoint(-1, -1);  // not a cursor: Qt takes the centre
    return QPoint(qFromLittleEndian<quint16>(head.constData() + 10),
                  qFromLittleEndian<quint16>(head.constData() + 12));
}

}  // namespace

QString HandPointerPath(const QString& programFolder) {
    return programFolder + QLatin1Char('/') + kHandPointerFile;
}

QString DragPointerPath(const QString& programFolder) {
    return programFolder + QLatin1Char('/') + kDragPointerFile;
}

QCursor LoadPointerFile(const QString& fileName) {
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        throw Failure(reader.error() == QImageReader::FileNotFoundError ? fail::FileNotFound
                                                                        : fail::InvalidPicture);
    const QPoint hotSpot = hotSpotOf(fileName);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

}  // namespace slidevane
