#pragma once

#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/fakes.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace slidevane::testing {

// The main window on the real office engine, the program's private clipboard and the real event
// loop; only the boxes are answered by the test (in `fakes`).
class OfficeWindow {
  public:
    explicit OfficeWindow(OfficeSettings settings = {});

    // One "Start Saving" of `option` over `files` into the folder in the output box; the boxes
    // shown are in fakes.prompts.
    void runJob(const QString& option, const QStringList& files);

    FakeServices fakes;  // prompts, settings and dialogs only
    PrivateClipboard clipboard;
    QtEventLoop events;
    OfficeEngine engine;
    qint16 imageLayout = 1;
    std::unique_ptr<Form1> form;
};

}  // namespace slidevane::testing
