#pragma once

#include <QCursor>
#include <QString>

namespace slidevane {

// The pointer files in the program folder: the hand shown over buttons, the image that travels
// with a dragged list entry.
inline const QString kHandPointerFile = QStringLiteral("HAND-M.CUR");
inline const QString kDragPointerFile = QStringLiteral("drag.ico");

QString HandPointerPath(const QString& programFolder);
QString DragPointerPath(const QString& programFolder);

// Loads a pointer image (.cur or .ico) with the hot spot the file names (the centre for an
// icon); throws Failure when the file cannot be read as a picture.
QCursor LoadPointerFile(const QString& fileName);

}  // namespace slidevane
