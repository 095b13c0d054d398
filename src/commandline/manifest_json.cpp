/*
 * Converts a job's deck records into the JSON objects of its manifest and assembles the whole
 * document. ManifestDeckJson is called for each deck as it is done, and ManifestDocument later
 * wraps those ready objects with the header, the summary counts and the complete flag. Slides are
 * merged from two sources, the slides read and the images written, into one list ordered by slide
 * number.
 */
#include "commandline/manifest_json.h"

#include "commandline/font_lines.h"

#include "common/json_path.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <map>

namespace slidevane {

namespace {

// Written into every document as "manifest_version".
constexpr int kManifestVersion = 1;

QString statusName(DeckStatus status) {
    switch (status) {
        case DeckStatus::Saved:
            return QStringLiteral("saved");
        case DeckStatus::Skipped:
            return QStringLiteral("skipped");
        case DeckStatus::Failed:
            return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum, which then gives an empty string.
    return {};
}

QJsonObject imageJson(const ImageRecord& image) {
    QJsonObject object;
    PutJsonPath(object, QStringLiteral("path"), image.path);
    object.insert(QStringLiteral("width"), image.width);
    object.insert(QStringLiteral("height"), image.height);
    object.insert(QStringLiteral("bytes"), image.bytes);
    // An empty hash becomes JSON null; otherwise it is written as lower-case hex digits from
    // QByteArray::toHex.
    object.insert(QStringLiteral("sha256"),
                  image.sha256.isEmpty() ? QJsonValue()
                                         : QJsonValue(QString::fromLatin1(image.sha256.toHex())));
    return object;
}

// slide is null for a slide known only from an image, and then "hidden" is null and no text fields
// appear; image is null when the slide has none.
QJsonObject slideJson(qint16 number, const SlideRecord* slide, const ImageRecord* image,
                      bool withText) {
    QJsonObject object;
    object.insert(QStringLiteral("number"), number);
    object.insert(QStringLiteral("hidden"), slide ? QJsonValue(slide->hidden) : QJsonValue());
    object.insert(QStringLiteral("image"), image ? QJsonValue(imageJson(*image)) : QJsonValue());
    if (withText && slide) {
        object.insert(QStringLiteral("title"), slide->title);
        object.insert(QStringLiteral("text"), slide->text);
        object.insert(QStringLiteral("notes"), slide->notes);
    }
    return object;
}

}  // namespace

QJsonObject ManifestDeckJson(const ManifestDeck& deck) {
    const DeckRecord& record = deck.record;
    QJsonObject object;
    PutJsonPath(object, QStringLiteral("path"), record.path);
    object.insert(QStringLiteral("status"), statusName(deck.status));
    object.insert(QStringLiteral("reports"), QJsonArray::fromStringList(deck.reports));
    // A negative slide count stands for unknown and is written as null.
    object.insert(QStringLiteral("slide_count"),
                  record.slideCount < 0 ? QJsonValue() : QJsonValue(record.slideCount));

    // Every slide read, and any slide that has an image without having been read.
    std::map<qint16, const SlideRecord*> slides;
    std::map<qint16, const ImageRecord*> images;
    const ImageRecord* joined = nullptr;
    // The maps keep slides sorted by number; a later record with the same number replaces an
    // earlier one.
    for (const SlideRecord& slide : record.slides) slides[slide.number] = &slide;
    for (const ImageRecord& image : record.images) {
        // Slide number 0 marks the joined image, which is kept apart from the slide list; if
        // several carry 0, the last one is used.
        if (image.slide == 0) {
            joined = &image;
        } else {
            images[image.slide] = &image;
            // emplace leaves a slide already read in place and adds a null entry only for one
            // never read: with slides 1 and 3 read and images for 1, 2 and 3, the array holds 1, 2
            // and 3, and slide 2 has a null "hidden".
            slides.emplace(image.slide, nullptr);
        }
    }
    QJsonArray slideArray;
    for (const auto& [number, slide] : slides) {
        const auto image = images.find(number);
        // A hidden slide that was skipped is not published by its text either.
        const bool withText = !(deck.hiddenSkipped && slide && slide->hidden);
        slideArray.append(
            slideJson(number, slide, image == images.end() ? nullptr : image->second, withText));
    }
    object.insert(QStringLiteral("slides"), slideArray);
    QJsonArray fonts;
    for (const FontUse& font : record.fonts)
        fonts.append(QJsonObject{{QStringLiteral("family"), font.family},
                                 {QStringLiteral("drawn_with"), font.drawnWith},
                                 {QStringLiteral("class"), FontKindName(font.kind)}});
    object.insert(QStringLiteral("fonts"), fonts);
    // The key is present only when a joined image exists; otherwise it is absent rather than null.
    if (joined) object.insert(QStringLiteral("joined_image"), imageJson(*joined));
    return object;
}

QByteArray ManifestDocument(const ManifestHeader& header, const QJsonArray& decks,
                            const ManifestSummary& summary, bool complete) {
    QJsonObject document;
    document.insert(QStringLiteral("manifest_version"), kManifestVersion);
    document.insert(QStringLiteral("complete"), complete);
    PutJsonPath(document, QStringLiteral("output_folder"), header.outputFolder);
    document.insert(QStringLiteral("image_format"), header.imageFormat);
    document.insert(QStringLiteral("decks"), decks);
    QJsonObject counts;
    counts.insert(QStringLiteral("files"), summary.files);
    counts.insert(QStringLiteral("images"), summary.images);
    counts.insert(QStringLiteral("failed"), summary.failed);
    counts.insert(QStringLiteral("skipped"), summary.skipped);
    counts.insert(QStringLiteral("not_attempted"), summary.notAttempted);
    counts.insert(QStringLiteral("duplicates"), summary.duplicates);
    document.insert(QStringLiteral("summary"), counts);
    // Indented JSON, returned as UTF-8 bytes for the caller to write.
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

}  // namespace slidevane
