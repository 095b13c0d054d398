#include "platform/clipboard.h"

#include "common/failure.h"

#include <QClipboard>
#include <QGuiApplication>

namespace slidevane {

void SystemClipboard::setImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
}

QImage SystemClipboard::image(qint32 format) {
    if (format != 0) throw Failure(fail::InvalidProcedureCall);
    QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull())
        throw Failure(fail::InvalidProcedureCall, "The clipboard holds no picture");
    return picture;
}

}  // namespace slidevane
