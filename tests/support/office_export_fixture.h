#pragma once

#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_system.h"
#include "platform/office/office_engine.h"
#include "support/fakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace slidevane::testing {

// The export module on the real office engine, writing into a fresh output folder; boxes are
// answered by the test.
class OfficeExportFixture : public ::testing::Test {
  protected:
    OfficeExportFixture()
        : engine(clipboard),
          powerpoint(
              {engine, clipboard, prompts, fs, events}, [this] { return folder; }, creator, canvas,
              layout) {
        folder = out.path() + QLatin1Char('/');
        creator.setAutoSize(true);
    }

    QTemporaryDir out;
    QString folder;
    MemoryClipboard clipboard;
    OfficeEngine engine;
    FakePrompts prompts;
    LocalFileSystem fs;
    FakeEventLoop events;
    PictureBox creator;
    PictureBox canvas;
    qint16 layout = 1;  // 1: top to bottom
    Powerpoint powerpoint;
};

}  // namespace slidevane::testing
