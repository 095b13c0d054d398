#pragma once

#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_system.h"
#include "support/fakes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace slidevane::testing {

// The export module on the scriptable application, writing into a fresh output folder.
class ExportFixture : public ::testing::Test {
  protected:
    // `workers`: where the exports encode and write; none: a pool of their own.
    explicit ExportFixture(WorkerPool* workers = nullptr)
        : powerpoint(
              services(workers), [this] { return folder; }, creator, canvas, layout) {
        folder = out.path() + QLatin1Char('/');
        creator.setAutoSize(true);
    }

    // A deck the application knows, by path.
    QString deck(const QString& name, int slides, QSize slideSize = QSize(96, 54)) {
        const QString path = QStringLiteral("/decks/") + name;
        engine.decks[path] = FakeDeck{slides, slideSize, std::nullopt};
        return path;
    }
    // Every file of the output folder, hidden ones included.
    QStringList written() const {
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // What the exports of this fixture use, with `workers` (none: a pool of their own).
    ExportServices services(WorkerPool* workers) {
        return {engine, clipboard, prompts, fs, events, QString(), workers};
    }

    QTemporaryDir out;
    QString folder;
    MemoryClipboard clipboard;
    FakeEngine engine{clipboard};
    FakePrompts prompts;
    LocalFileSystem fs;
    FakeEventLoop events;
    PictureBox creator;
    PictureBox canvas;
    qint16 layout = 1;
    Powerpoint powerpoint;
};

}  // namespace slidevane::testing
