#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/presentation_application.h"

namespace slidevane {

// One output image an export call wrote.
struct ImageRecord {
    QString path;      // the image file, as written
    qint16 slide = 0;  // the deck's own number of its slide; 0 for a joined image
    int width = 0;     // in pixels
    int height = 0;
    qint64 bytes = 0;  // the file's size
    // The file's SHA-256, when the job asked for it (SlideChoices::imageFacts); else empty.
    QByteArray sha256 = {};
};

// One slide of the deck, as the job read it.
struct SlideRecord {
    qint16 number = 0;  // the deck's own number, hidden slides counted
    bool hidden = false;
    QString title = {};  // these three only when the job asked for the slides' text
    QString text = {};
    QString notes = {};
};

// What one export call made of one presentation, gathered while its images were written, for
// those who report on a job after each file (a manifest, a progress line, a resumed run).
struct DeckRecord {
    QString path;            // the presentation, as the job named it
    qint32 slideCount = -1;  // hidden slides included; -1: it was never counted
    // The output images written, in slide order, a joined image last. Slide images that only
    // waited for a join are not among them.
    QList<ImageRecord> images;
    // Every slide, in order, when the job asked for the slides' facts or skips hidden slides
    // (SlideChoices; their text with the facts only); otherwise none.
    QList<SlideRecord> slides = {};
    // Hidden slides the job passed over, in order.
    QList<qint16> hiddenSkipped = {};
    // The font families the slides read ask for (their text, masters and bullets), each once,
    // in the order met, with what the office draws each with; only when the job asked for
    // them (SlideChoices::fonts).
    QList<FontUse> fonts = {};
};

}  // namespace slidevane
