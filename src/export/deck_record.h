#pragma once

#include <QList>
#include <QString>

namespace slidevane {

// One output image an export call wrote.
struct ImageRecord {
    QString path;      // the image file, as written
    qint16 slide = 0;  // the deck's own number of its slide; 0 for a joined image
};

// What one export call made of one presentation, gathered while its images were written, for
// those who report on a job after each file (a manifest, a progress line, a resumed run).
struct DeckRecord {
    QString path;            // the presentation, as the job named it
    qint32 slideCount = -1;  // hidden slides included; -1: it was never counted
    // The output images written, in slide order, a joined image last. Slide images that only
    // waited for a join are not among them.
    QList<ImageRecord> images;
};

}  // namespace slidevane
