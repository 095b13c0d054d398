#pragma once

#include "commandline/manifest_json.h"

#include <QJsonArray>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace slidevane {

// The manifest of a job (--manifest FILE): one JSON document, written whole at the job's end, or
// when the job is ended from outside, with the decks done by then. The job's thread adds each
// deck once it is done; writing may happen on any thread (a signal's), from what was added.
// The document replaces the file in one step (OutputFile), so a reader finds the old one, the new
// one, or none, never half of one.
class JobManifest {
  public:
    explicit JobManifest(QString path) : path_(std::move(path)) {}

    // Why no manifest can be written at the path, checked before the job opens anything: a
    // folder, a link or another entry that is not a regular file there, or a folder that is
    // missing or takes no file. None when one can.
    std::optional<QString> problem() const;

    // The job has begun: from now on the manifest is written when the job ends, however.
    // Job's thread.
    void begin(const ManifestHeader& header);
    // Job's thread.
    void addDeck(const ManifestDeck& deck);
    void setSummary(const ManifestSummary& summary);

    // Writes the manifest of a job that ran to its end, once begun; `writeLine` gets the line
    // saying it could not be. Returns the job's exit status: `status`, or 1 when the manifest
    // could not be written. Job's thread.
    int finish(int status, const std::function<void(const QString&)>& writeLine);
    // Writes the manifest of a job stopped now: the decks added so far, marked incomplete. Any
    // thread; nothing once the manifest is written.
    void writeStopped();

  private:
    // Writes the document once; returns why it could not be, or none. Holds the lock.
    std::optional<QString> writeLocked(bool complete);

    const QString path_;
    std::mutex mutex_;  // guards what follows; any thread
    bool begun_ = false;
    bool written_ = false;
    ManifestHeader header_;
    QJsonArray decks_;
    ManifestSummary summary_;
};

}  // namespace slidevane
