/*
 * Builds the main window on the real office engine and loads it once. `runJob` then resets the
 * file list, adds the files, picks the option and presses "Start Saving", so one window can run
 * several jobs.
 */
#include "support/office_window.h"

#include "export/save_job_driver.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace slidevane::testing {

OfficeWindow::OfficeWindow(OfficeSettings settings) : engine(clipboard, std::move(settings)) {
    // Made in the body because it needs `fakes`, `engine`, `clipboard` and `events`, which are all
    // declared before `form`.
    form = std::make_unique<Form1>(fakes.servicesOn(engine, clipboard, events), imageLayout);
    form->Form_Load();
}

void OfficeWindow::runJob(const QString& option, const QStringList& files) {
    // Clearing the list stops files from an earlier job being saved again.
    form->ListView1->clear();
    for (const QString& file : files) form->addFile(file);
    form->Combo1->setCurrentText(option);
    fakes.prompts.messages.clear();
    form->saveJob().PushButton2_Click();
}

}  // namespace slidevane::testing
