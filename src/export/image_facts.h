#pragma once

#include "export/deck_record.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace slidevane {

// The record of an output image whose encoded bytes are at hand; the SHA-256 only when `hash`.
ImageRecord ImageFactsOfBytes(const QString& path, qint16 slide, const QByteArray& bytes,
                              QSize size, bool hash);

// The same for an image only on disk: its size in pixels from its header, its bytes (and with
// `hash`, their SHA-256) read back once.
ImageRecord ImageFactsOfFile(const QString& path, qint16 slide, bool hash);

}  // namespace slidevane
