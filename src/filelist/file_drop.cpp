// Files and folders dropped onto the file list.
#include "common/failure.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "filelist/add_folder.h"
#include "filelist/file_list_part.h"
#include "platform/file_helpers.h"

#include <QMimeData>
#include <QUrl>

namespace slidevane {

void FileListPart::ListView1_OLEDragOver(const QMimeData* data, int& effect) {
    if (!FileListView::HasFileList(data)) effect = 0;
}

void FileListPart::ListView1_OLEDragDrop(const QMimeData* data) {
    if (!FileListView::HasFileList(data)) return;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // The URL's escapes are the name's bytes, whatever their encoding.
        paths << (url.isLocalFile() ? PathFromBytes(QByteArray::fromPercentEncoding(
                                          url.path(QUrl::FullyEncoded).toLatin1()))
                                    : url.toLocalFile());
    }
    addDropped(paths);
}

void FileListPart::addDropped(const QStringList& paths) {
    FolderTreeNotes notes;
    for (const QString& path : paths) {
        // A path that vanished since the drag started is taken like a dropped file.
        if (FolderExists(services_.fs, path) == true) {
            // A file that cannot be examined is left out; the drop has no report.
            FolderTreeNotes tree = ImportFolderTree(
                FolderServices{services_.fs, services_.events, services_.prompts}, path,
                QStringLiteral("*.*"),
                [](int, const std::function<void()>& statement) { return SkipSilently(statement); },
                [&](const QString& file) { ListView1->append(file); });
            notes.add(std::move(tree));
        } else {
            SkipSilently([&] { ListView1->append(path); });
        }
    }
    // One notice for the whole drop, after its last entry, as "Add All Files In Folder" gives.
    SkipSilently([&] { ShowFolderTreeNotes(services_.prompts, notes); });
}

}  // namespace slidevane
