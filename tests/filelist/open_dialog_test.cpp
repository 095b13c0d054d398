// The real file dialog and folder picker behind the file list's buttons.
#include "common/failure.h"
#include "file_list_fixture.h"
#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// A one-character string holding NUL, the separator in several-file results.
QString nul() {
    return QString(QChar(0));
}

// Runs `drive` on the modal file dialog once it shows.
void whenDialogShows(std::function<void(QFileDialog&)> drive) {
    // The zero-delay timer fires inside the dialog's own event loop, after it has become the
    // active modal widget. With no file dialog there, the test records a failure and rejects any
    // file dialog it finds, so the blocking call under test still returns.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w)) d->reject();
            return;
        }
        drive(*dialog);
    });
}

}  // namespace

// OpenResult gives one path for one file. For several it gives the folder and then each name, each
// after a NUL; in the root the folder is "/". The result must fit the 30000 given: f29999 has
// 29999 characters and passes, one more fails, and two names whose result reaches 30004 characters
// fail too.
TEST(OpenDialogResult, HasTheShapeTheButtonReadsAndFitsTheBuffer) {
    const QString f29999 = QLatin1Char('/') + QString(29998, QLatin1Char('a'));
    const struct {
        const char* name;
        QStringList chosen;
        QString expected;  // "!" for failure 20476
    } cases[] = {
        {"nothing", {}, QString()},
        {"one file", {"/data/x.pptx"}, "/data/x.pptx"},
        {"several", {"/data/x.pptx", "/data/y.ppt"}, "/data" + nul() + "x.pptx" + nul() + "y.ppt"},
        {"several in the root", {"/x.pptx", "/y.pptx"}, "/" + nul() + "x.pptx" + nul() + "y.pptx"},
        {"one file filling the buffer", {f29999}, f29999},
        {"one file past the buffer", {f29999 + "b"}, "!"},
        {"several past the buffer",
         {"/d/" + QString(15000, 'a'), "/d/" + QString(15000, 'b')},
         "!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "!" marks a case that must throw Failure with the buffer's failure number.
        if (c.expected == "!") {
            try {
                WidgetDialogs::OpenResult(c.chosen, 30000);
                // Reached only if no exception was thrown.
                ADD_FAILURE() << "no failure";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), fail::FileDialogBufferTooSmall);
            }
        } else {
            EXPECT_EQ(WidgetDialogs::OpenResult(c.chosen, 30000), c.expected);
        }
    }
}

// The request's title and its "description|pattern|" filter reach the dialog, the filter as one
// name filter, and two selected files come back.
TEST(OpenDialog, ShowsTheTitleAndFilterAndReturnsSeveralFiles) {
    QTemporaryDir tmp;
    MakeTestFile(tmp.path(), QStringLiteral("b.pptx"));
    MakeTestFile(tmp.path(), QStringLiteral("a.pptx"));
    Dialogs::OpenRequest request;
    request.flags = 0x280201;
    request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    request.filter = QStringLiteral("PowerPoint Files (*.ppt*)|*.ppt*|");
    whenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), request.title);
        // Several files from the views, and typed names whether or not their files exist.
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        for (const char* name : {"listView", "treeView"}) {
            auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
            ASSERT_NE(view, nullptr) << name;
            EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection) << name;
        }
        EXPECT_EQ(dialog.nameFilters(), QStringList{"PowerPoint Files (*.ppt*)"});
        dialog.setDirectory(tmp.path());
        // The quoted names select both files at once.
        dialog.selectFile(QStringLiteral("\"b.pptx\" \"a.pptx\""));
        static_cast<QDialog&>(dialog).accept();  // through the public slot
    });
    const QString result = WidgetDialogs().openFiles(request);
    // The folder first, then the two names in either order.
    const QStringList parts = result.split(QChar(0));
    ASSERT_EQ(parts.size(), 3) << result.toStdString();
    EXPECT_EQ(parts[0], QDir(tmp.path()).absolutePath());
    EXPECT_EQ(QStringList(parts.mid(1)).size(), 2);
    EXPECT_TRUE(parts.contains("a.pptx") && parts.contains("b.pptx"));
}

// Typed names are returned whether their files exist or not. One comes back as a full path;
// several come back as the folder and the names joined by NUL.
TEST(OpenDialog, TypedNamesOfFilesThatDoNotExistAreTakenAsTyped) {
    QTemporaryDir tmp;
    MakeTestFile(tmp.path(), QStringLiteral("here.pptx"));
    const QString folder = QDir(tmp.path()).absolutePath();
    const struct {
        const char* typed;
        QString expected;
    } cases[] = {
        {"gone.pptx", folder + "/gone.pptx"},
        {"\"here.pptx\" \"gone.pptx\"", folder + nul() + "here.pptx" + nul() + "gone.pptx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        whenDialogShows([&](QFileDialog& dialog) {
            dialog.setDirectory(tmp.path());
            // Typed into the name box, which keeps the focus as it does for the user.
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // The window is made active and the edit focused, so the keystrokes land in the name
            // box.
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            // A refusal shows Qt's "File not found." box: close it so the test goes on.
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->reject();
            });
            static_cast<QDialog&>(dialog).accept();  // through the public slot
            // Refused, the dialog would still be open, with Qt's "File not found." box over it.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog refused the name";
                dialog.reject();
            }
        });
        Dialogs::OpenRequest request;
        request.flags = 0x280201;
        request.filter = QStringLiteral("PowerPoint Files (*.ppt*)|*.ppt*|");
        EXPECT_EQ(WidgetDialogs().openFiles(request), c.expected);
    }
}

// A rejected dialog gives the empty string.
TEST(OpenDialog, CancelGivesTheEmptyText) {
    whenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    Dialogs::OpenRequest request;
    request.flags = 0x280201;
    EXPECT_EQ(WidgetDialogs().openFiles(request), QString());
}

// An existing initial folder is shown. An absent or empty one falls back to the home folder. Each
// "description|patterns|" pair becomes one name filter, with its patterns separated by ';'.
TEST(OpenDialog, OffersPresentationsAndAllFilesAtTheInitialFolder) {
    QTemporaryDir tmp;
    const QString existing = QDir(tmp.path()).absolutePath();
    const struct {
        QString initial;
        QString shown;
    } cases[] = {
        {existing, existing},
        {existing + QStringLiteral("/gone"), QDir::homePath()},
        {QString(), QDir::homePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial.toStdString());
        Dialogs::OpenRequest request;
        request.flags = 0x280201;
        request.initialFolder = c.initial;
        request.filter = QStringLiteral(
            "Presentations (*.ppt* *.pps* *.pot* *.odp)|*.ppt*;*.pps*;*.pot*;*.odp|"
            "All files (*)|*|");
        QString shownAt;
        QStringList filters;
        // Starts true, so the check fails if the dialog never showed.
        bool qtsOwnForced = true;
        whenDialogShows([&](QFileDialog& dialog) {
            shownAt = dialog.directory().absolutePath();
            filters = dialog.nameFilters();
            qtsOwnForced = dialog.testOption(QFileDialog::DontUseNativeDialog);
            dialog.reject();
        });
        WidgetDialogs().openFiles(request);
        EXPECT_EQ(shownAt, c.shown);
        EXPECT_EQ(filters,
                  (QStringList{QStringLiteral("Presentations (*.ppt* *.pps* *.pot* *.odp)"),
                               QStringLiteral("All files (*)")}));
        // DontUseNativeDialog is not set.
        EXPECT_FALSE(qtsOwnForced);
    }
}

// The picker opens at an existing initial folder, and somewhere else when that folder is gone.
// Rejecting it gives the empty string, and its title is the one passed.
TEST(FolderPicker, OpensAtTheInitialFolderWhenItExists) {
    QTemporaryDir tmp;
    const QString existing = QDir(tmp.path()).absolutePath();
    const QString gone = existing + QStringLiteral("/gone");
    for (const QString& initial : {existing, gone}) {
        SCOPED_TRACE(initial.toStdString());
        QString shownAt;
        QString title;
        whenDialogShows([&](QFileDialog& dialog) {
            shownAt = dialog.directory().absolutePath();
            title = dialog.windowTitle();
            dialog.reject();
        });
        EXPECT_EQ(WidgetDialogs().pickFolder(QStringLiteral("Please select folder:"), initial),
                  QString());
        EXPECT_EQ(title, QStringLiteral("Please select folder:"));
        if (initial == existing)
            EXPECT_EQ(shownAt, existing);
        else
            EXPECT_NE(shownAt, gone);
    }
}
