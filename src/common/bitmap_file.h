#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace slidevane {

// A picture file: uncompressed 24-bit BMPs straight from the mapped file (the image reader's
// per-pixel path costs more than the office spends drawing a slide), anything else through
// the image reader, with the same result. Null when it cannot be read; `error` then says why.
QImage ReadPictureFile(const QString& fileName, QString* error = nullptr);

}  // namespace slidevane
