#pragma once

#include "export/deck_record.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace slidevane {

// How a deck of a job ended, as its manifest says.
enum class DeckStatus {
    Saved,    // every image it was to give, or none with nothing to give
    Skipped,  // not opened: its images were there already
    Failed,   // a report was printed for it
};

// One deck of a job's manifest.
struct ManifestDeck {
    DeckRecord record;
    DeckStatus status = DeckStatus::Saved;
    QStringList reports;  // the lines printed for it, as printed
    // Hidden slides were skipped: what they say is kept out of the manifest too.
    bool hiddenSkipped = false;
};

// The counts of the job's summary line.
struct ManifestSummary {
    qint64 files = 0;  // the job's files (of its share)
    qint64 images = 0;
    qint64 failed = 0;
    qint64 skipped = 0;
    qint64 notAttempted = 0;
    qint64 duplicates = 0;
};

// What the manifest holds beside its decks.
struct ManifestHeader {
    QString outputFolder;
    QString imageFormat;  // "jpeg", "png"
};

// A deck's JSON object: its path, status, reports and slide count, and its slides in order, each
// with its image (null when none) and, where read, its title, text and notes; a joined image
// under "joined_image". Paths go through PutJsonPath.
QJsonObject ManifestDeckJson(const ManifestDeck& deck);

// The whole document; `complete` is false for a job that was stopped.
QByteArray ManifestDocument(const ManifestHeader& header, const QJsonArray& decks,
                            const ManifestSummary& summary, bool complete);

}  // namespace slidevane
