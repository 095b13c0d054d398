/*
 * Sets up a shared window for the file-list tests: a real Form1 built over fake services, namely
 * clipboard, engine, prompts, a scripted file system, event loop, settings, dialogs, shell and
 * skin. Tests arrange the fakes (answers, failures, attributes), call handlers through part() or
 * send events to list(), then read the result back with entries() and the prompts' records.
 * MakeTestFile puts real files on disk for tests that need them.
 */
#pragma once

#include "filelist/file_list_view.h"
#include "mainwindow/form1.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace slidevane::testing {

// Makes a file (and its folders) below `root`; returns its full path.
inline QString MakeTestFile(const QString& root, const QString& relative) {
    const QString path = root + QLatin1Char('/') + relative;
    // Creates any missing parent folders first, so deep relative names work.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // EXPECT rather than ASSERT, because the function returns a value; the failure message names
    // the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    return path;
}

// The main window over fakes, with a file system that can refuse folders.
class FileListWindow : public ::testing::Test {
  protected:
    // The form is built once all the fakes exist: they are declared before `form`, and `form`,
    // declared last, is destroyed first.
    FileListWindow() { form = makeForm(); }

    std::unique_ptr<Form1> makeForm() {
        // The empty lambda fills the callback slot of AppServices.
        return std::make_unique<Form1>(AppServices{engine, clipboard, prompts, fs, events, settings,
                                                   dialogs, shell, skin, [] {}, programFolder},
                                       imageLayout);
    }

    FileListView& list() { return *form->ListView1; }
    FileListPart& part() { return form->fileList(); }

    QStringList entries() const {
        QStringList all;
        // Positions run from 1 to fileCount(), so entries() lists the window's files in list
        // order.
        for (int i = 1; i <= form->fileCount(); ++i) all << form->fileAt(i);
        return all;
    }

    void fill(const QStringList& paths) {
        // Empties the list first, then adds each path in order through the form's own addFile.
        list().removeAll();
        for (const QString& path : paths) form->addFile(path);
    }

    static QString makeFile(const QString& root, const QString& relative) {
        return MakeTestFile(root, relative);
    }

    MemoryClipboard clipboard;
    // Built from `clipboard`, which must be declared before it.
    FakeEngine engine{clipboard};
    PresetRecordingPrompts prompts;
    ScriptedFileSystem fs;
    FakeEventLoop events;
    MemorySettings settings;
    FakeDialogs dialogs;
    FakeShell shell;
    RecordingSkin skin;
    QString programFolder;
    // The layout value handed to the form's constructor.
    qint16 imageLayout = 1;
    std::unique_ptr<Form1> form;
};

}  // namespace slidevane::testing
