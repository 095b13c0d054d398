// Files and folders dropped onto the file list.
#include "common/failure.h"
#include "common/paths.h"
#include "filelist/add_folder.h"
#include "filelist/file_list_view.h"
#include "mainwindow/form1.h"
#include "platform/file_system.h"

#include <QMimeData>
#include <QUrl>

namespace slidevane {

namespace {

constexpr int kHiddenArchive = attr::Archive | attr::Hidden;

// Appends every file of a dropped folder and of its sub-folders, "~" files and writable hidden
// files left out. A file that cannot be examined is left out; the drop has no report.
void appendFolderTree(Form1& form, const QString& dropped) {
    const AppServices& services = form.services();
    QStringList folders{dropped + QLatin1Char('/')};
    GetSubDirectories2016(FolderServices{services.fs, services.events, services.prompts}, folders,
                          true);
    for (QString folder : folders) {
        folder.chop(1);
        QStringList names;
        if (!skipSilently(
                [&] { names = ListFolderFiles(services.fs, folder, QStringLiteral("*.*")); }))
            continue;
        for (const QString& name : names) {
            if (name.startsWith(QLatin1Char('~'))) continue;
            const QString path = folder + QLatin1Char('/') + name;
            skipSilently([&] {
                if (IsExistingFile(services.fs, path) &&
                    services.fs.attributes(path) != kHiddenArchive)
                    form.ListView1->append(NormalizePath(path));
            });
        }
    }
}

}  // namespace

void Form1::ListView1_OLEDragOver(const QMimeData* data, int& effect) {
    if (!FileListView::HasFileList(data)) effect = 0;
}

void Form1::ListView1_OLEDragDrop(const QMimeData* data) {
    if (!FileListView::HasFileList(data)) return;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        // A path that vanished since the drag started is taken like a dropped file.
        if (FolderExists(services_.fs, path) == true)
            appendFolderTree(*this, path);
        else
            skipSilently([&] { ListView1->append(path); });
    }
}

}  // namespace slidevane
