// Times the folder import ("Add All Files In Folder") on a given tree, with the prompts answered
// here, and the list operations on a list of 100,000 entries. Prints figures; judges nothing.
#include "filelist/file_list_view.h"
#include "mainwindow/form1.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "support/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Answers the extension prompt with the default and the picker with the tree.
class AnsweringPrompts : public FakePrompts {
  public:
    std::optional<QString> input(const QString&, const QString&,
                                 const QString& defaultText) override {
        return defaultText;
    }
};

// Converts the timer's nanoseconds to seconds as a double, so 1,500,000,000 ns prints as 1.5.
double seconds(QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [list-entries]\n", argv[0]);
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    // A missing or non-numeric second argument gives 0, and so does a negative count in effect,
    // since only a positive count runs the list part below.
    const int listEntries = argc > 2 ? std::atoi(argv[2]) : 0;

    MemoryClipboard clipboard;
    FakeEngine engine{clipboard};
    AnsweringPrompts prompts;
    LocalFileSystem fs;
    QtEventLoop events;  // the real yields, as the button has them
    MemorySettings settings;
    FakeDialogs dialogs;
    FakeShell shell;
    RecordingSkin skin;
    qint16 imageLayout = 1;
    // Everything but the file system and the event loop is a fake, so the import walks the real
    // tree on disk.
    Form1 form(AppServices{engine, clipboard, prompts, fs, events, settings, dialogs, shell, skin,
                           [] {}, QString()},
               imageLayout);
    form.show();
    // Showing the form and draining events before the timer starts keeps its first layout and
    // paint out of the import time.
    QCoreApplication::processEvents();

    QTextStream out(stdout);
    dialogs.folderAnswers = {tree};
    QElapsedTimer timer;
    timer.start();
    form.fileList().PushButton5_Click();
    out << "import: " << form.fileCount() << " files in " << seconds(timer) << " s\n";
    // Any message the prompts recorded during the import is counted here; none means nothing is
    // printed.
    if (!prompts.messages.empty()) out << "messages: " << prompts.messages.size() << "\n";

    if (listEntries > 0) {
        FileListView& list = *form.ListView1;
        // Emptying the list first makes the fill start from zero entries, whatever the import
        // left.
        list.removeAll();
        timer.restart();
        for (int i = 1; i <= listEntries; ++i)
            list.append(QStringLiteral("/data/decks/presentation %1.pptx").arg(i));
        // Events are drained inside the timed span, so the fill time includes laying out the
        // appended entries.
        QCoreApplication::processEvents();
        out << "fill " << listEntries << ": " << seconds(timer) << " s\n";
        const struct {
            const char* name;
            void (FileListPart::*action)();
        } actions[] = {{"move up", &FileListPart::PushButton3_Click},
                       {"move down", &FileListPart::PushButton6_Click},
                       {"remove (Delete)", &FileListPart::ListView1_DblClick},
                       {"clear", &FileListPart::PushButton7_Click}};
        for (const auto& a : actions) {
            // Each action runs on the middle entry: with 100,000 entries that is index 50,000,
            // then 49,999 after the removal. Draining events before the restart keeps the
            // selection's repaint out of the timing.
            list.selectAt(list.count() / 2);
            QCoreApplication::processEvents();
            timer.restart();
            (form.fileList().*a.action)();
            QCoreApplication::processEvents();  // includes the relayout and repaint
            out << a.name << " on " << listEntries << ": " << seconds(timer) * 1000 << " ms\n";
        }
    }
    return 0;
}
