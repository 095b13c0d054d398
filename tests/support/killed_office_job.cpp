/*
 * Drives one "Start Saving" through the main window, on the real office engine wrapped in
 * KillingEngine, and gathers what it left behind. The engine's counters are copied while it still
 * lives. The office engine, the wrapper and the window sit in an inner block, so they are
 * destroyed before the prompt texts and the output folder's files are read into the result.
 */
#include "support/killed_office_job.h"

#include "export/save_job_driver.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/fakes.h"
#include "support/killing_engine.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace slidevane::testing {

// The names come out in the map's key order, that is sorted as QString compares them, not in the
// order the files were written.
QStringList KilledOfficeJob::writtenNames() const {
    QStringList names;
    for (const auto& [name, bytes] : written) names << name;
    return names;
}

KilledOfficeJob RunKilledOfficeJob(const OfficeSettings& settings, const QString& option,
                                   const QStringList& paths, const QString& victim,
                                   qint16 victimSlide, const QString& answer, int signal,
                                   bool shareOnly) {
    QTemporaryDir out;
    FakeServices fakes;
    PrivateClipboard clipboard;
    QtEventLoop events;
    KilledOfficeJob result;
    {
        OfficeEngine office(clipboard, settings);
        KillingEngine engine(office, victim, victimSlide, signal, shareOnly);
        qint16 imageLayout = 1;
        Form1 form(fakes.servicesOn(engine, clipboard, events), imageLayout);
        form.Form_Load();
        // The output box takes the folder with a trailing slash.
        form.Text3->setText(out.path() + QLatin1Char('/'));
        for (const QString& path : paths) form.addFile(path);
        form.Combo1->setCurrentText(option);
        // The answer is queued before the click, so an input box raised during the job can take
        // it.
        if (!answer.isEmpty()) fakes.prompts.inputAnswers.push_back(answer);
        // Messages shown while the window loaded are dropped, so the boxes gathered afterwards
        // begin with the job's own.
        fakes.prompts.messages.clear();
        form.saveJob().PushButton2_Click();
        // Copied here because `engine` is destroyed at the end of this block.
        result.mostOffices = engine.mostOffices;
        result.kills = engine.kills;
        result.sharedSlides = engine.sharedSlides;
    }
    result.boxes = fakes.prompts.texts();
    const QDir folder(out.path());
    // Hidden files are included and sorted by name. A file that cannot be opened fails the test,
    // but it is still recorded, with empty contents.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        result.written[name] = file.readAll();
    }
    return result;
}

}  // namespace slidevane::testing
