#include "mainwindow/start_up.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/numeric.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/units.h"
#include "export/powerpoint.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "mainwindow/sample_files.h"
#include "platform/file_helpers.h"
#include "platform/pointer_file.h"
#include "platform/program_icon.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace slidevane {

namespace {
constexpr qsizetype kLongestApplicationTitle = 40;
}  // namespace

using settings_key::kCombo;

QString ApplicationTitleOf(const QString& productName) {
    QString title = productName;
    while (title.size() > kLongestApplicationTitle) {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0) throw Failure(fail::InvalidProcedureCall);
        title.truncate(blank);
    }
    return title;
}

void SetApplicationTitle() {
    QGuiApplication::setApplicationDisplayName(ApplicationTitleOf(kProductName));
}

void Form1::Form_Load() {
    Procedure p(services_.prompts, tags::Form1_Form_Load);
    p.run(102, [&] { applySkin(); });
    if (p.test(104,
               [&] { return PathExists(services_.fs, HandPointerPath(services_.programFolder)); }))
        p.run(106,
              [&] { setCustomPointer(LoadPointerFile(HandPointerPath(services_.programFolder))); });
    if (p.test(108, [&] {
            return !SampleSnapshotIsCurrent(services_.settings, services_.fs, services_.events,
                                            services_.programFolder);
        }))
        p.run(108, [&] {
            BuildSampleSnapshot(services_.settings, services_.fs, services_.events,
                                services_.programFolder);
        });

    p.run(126, [&] { setWindowTitle(kProductName); });
    p.run(126, [&] { setWindowIcon(ProgramIcon()); });
    p.run(126, [&] { SetApplicationTitle(); });
    p.run(128, [&] { ListView1->setHeaderLabels({QStringLiteral("PowerPoint File(s)")}); });
    p.run(130, [&] { ListView1->setColumnWidth(0, TwipsToPixels(6500)); });

    const auto addSaveOption = [&](const QString& text) {
        // A new list has no selection until one is made; Qt would pick the first entry.
        const QSignalBlocker quiet(Combo1);
        Combo1->addItem(text);
        Combo1->setCurrentIndex(-1);
    };
    p.run(132, [&] { addSaveOption(option::EachSlide); });
    p.run(134, [&] { addSaveOption(option::AllSlidesAsOne); });
    p.run(136, [&] { addSaveOption(option::FirstSlide); });
    p.run(138, [&] { addSaveOption(option::SecondSlide); });
    p.run(140, [&] { addSaveOption(option::XSlide); });
    p.run(142, [&] {
        const qint16 index = ToInt16(services_.settings.ReadSetting(kCombo, QStringLiteral("0")));
        if (index < -1 || index >= Combo1->count()) throw Failure(fail::InvalidPropertyValue);
        Combo1->setCurrentIndex(index);  // raises Combo1_Click, which stores it
    });
    p.run(144, [&] {
        // The default is worked out first: without a desktop folder the whole step fails.
        const QString desktop = DesktopFolderPath();
        // A hand-edited value may lack its final separator, or hold "//" or "/."; the box
        // shows, and so stores again, the folder in the form that puts images inside it.
        Text3->setText(
            FolderPrefix(services_.settings.ReadSetting(settings_key::kFolder, desktop)));
    });
    p.run(146, [&] {
        CheckPowerPointInstalled(services_.engine, services_.prompts, services_.endProgram);
    });
}

void Form1::Combo1_Click() {
    // No report of its own; a refused write must not end the program.
    SkipSilently(
        [&] { services_.settings.WriteSetting(kCombo, QString::number(Combo1->currentIndex())); });
}

void Form1::Combo1_Change() {
    Combo1_Click();
}

void Form1::Form_Unload() {
    services_.endProgram();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Form_Unload();
}

}  // namespace slidevane
