#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace slidevane {

// The office's drawing in `file` as an opaque picture (what it left transparent is white
// paper); null, with the reason in `error`, when it cannot be read or is not exactly `size`.
// The file goes in any case.
QImage ReadDrawnSlide(const QString& file, QSize size, QString* error);

}  // namespace slidevane
