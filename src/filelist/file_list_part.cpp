// The file list's buttons and removal: add through the file dialog, move up and down, clear,
// remove by double-click or Delete.
#include "filelist/file_list_part.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "platform/dialogs.h"
#include "platform/mouse_pointer.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

#include <QFileInfo>
#include <QMimeData>

namespace slidevane {

namespace {

constexpr int kDeleteKey = 46;

// Explorer-style dialog, several files, long names, the read-only box ticked.
constexpr qint32 kOpenFlags = 0x280201;

const QString kPresentationFilter = QStringLiteral(
    "Presentations (*.ppt* *.pps* *.pot* *.odp)|*.ppt*;*.pps*;*.pot*;*.odp|All files (*)|*|");

const QString kTooManyFiles = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add "
    "All\" button.");

}  // namespace

FileListPart::FileListPart(FileListPartServices services, MousePointer& window, QWidget* parent)
    : ListView1(new FileListView(parent)), services_(std::move(services)), window_(window) {
    ListView1->onDblClick = [this] { ListView1_DblClick(); };
    ListView1->onKeyDown = [this](int key, int shift) { ListView1_KeyDown(key, shift); };
    ListView1->onOLEDragOver = [this](const QMimeData* data, int& effect) {
        ListView1_OLEDragOver(data, effect);
    };
    ListView1->onOLEDragDrop = [this](const QMimeData* data) { ListView1_OLEDragDrop(data); };
    ListView1->onItemClick = [this](const FileListView::Entry& item) { ListView1_ItemClick(item); };
    ListView1->onMouseDown = [this](int button, int shift, int x, int y) {
        ListView1_MouseDown(button, shift, x, y);
    };
    ListView1->onMouseMove = [this](int button, int shift, int x, int y) {
        ListView1_MouseMove(button, shift, x, y);
    };
    ListView1->onMouseUp = [this](int button, int shift, int x, int y) {
        ListView1_MouseUp(button, shift, x, y);
    };
}

int FileListPart::fileCount() const {
    return ListView1->count();
}

QString FileListPart::fileAt(int position) const {
    return ListView1->textAt(position);
}

void FileListPart::addFile(const QString& path) {
    ListView1->append(path);
}

void FileListPart::PushButton1_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton1_Click);
    Dialogs::OpenRequest request;
    QString chosen;
    p.run(100, [&] { request.fileName.clear(); });
    p.run(102, [&] { request.flags = kOpenFlags; });
    p.run(104, [&] {
        request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    });
    p.run(106, [&] { request.filter = kPresentationFilter; });
    SkipSilently([&] {
        request.initialFolder =
            services_.settings.ReadSetting(settings_key::kLastFileFolder, QString());
    });
    // The dialog is line 108 of the reports; a choice too large for its buffer gets advice
    // instead of a failure report.
    try {
        chosen = services_.dialogs.openFiles(request);
    } catch (...) {
        const Failure failure = CurrentFailure();
        if (failure.number() == fail::FileDialogBufferTooSmall) {
            SkipSilently([&] { services_.prompts.message(kTooManyFiles); });
            return;
        }
        ShowFailureReport(services_.prompts, failure, p.tag(), 108);
    }
    if (p.test(110, [&] { return chosen.isEmpty(); })) return;
    QStringList parts;
    p.run(112, [&] { parts = chosen.split(QChar(0)); });
    SkipSilently([&] {
        services_.settings.WriteSetting(
            settings_key::kLastFileFolder,
            parts.size() == 1 ? QFileInfo(parts.value(0)).absolutePath() : parts.value(0));
    });
    if (p.test(114, [&] { return parts.size() == 1; })) {
        p.run(116, [&] { ListView1->append(parts.value(0)); });
        return;
    }
    // The folder first, then the names in the dialog's order.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString path;
        p.run(128, [&] { path = parts.at(0) + QLatin1Char('/') + parts.at(i); });
        p.run(130, [&] { path = NormalizePath(path); });
        p.run(132, [&] { ListView1->append(path); });
    }
}

void FileListPart::PushButton3_Click() {
    moveSelected(tags::Form1_PushButton3_Click, -1);
}

void FileListPart::PushButton6_Click() {
    moveSelected(tags::Form1_PushButton6_Click, +1);
}

void FileListPart::moveSelected(const QString& tag, int step) {
    Procedure p(services_.prompts, tag);
    if (p.test(100, [&] { return listIsBusy(); })) return;
    if (p.test(102, [&] { return ListView1->count() == 0; })) return;
    int position = 0;
    p.run(104, [&] { position = ListView1->selectedPosition(); });
    const int target = position + step;
    // None selected, or the entry is already at that end: nothing to move.
    if (p.test(106, [&] { return position == 0 || target < 1 || target > ListView1->count(); })) {
        p.run(118, [&] { ListView1->focusList(); });
        return;
    }
    // A copy goes in on the far side of the neighbour, then the original leaves; when the copy
    // goes in above, the original has moved down one place by then.
    const int insertAt = step < 0 ? target : target + 1;
    const int removeAt = step < 0 ? position + 1 : position;
    p.run(108, [&] { ListView1->insertAt(insertAt, ListView1->textAt(position)); });
    p.run(110, [&] { ListView1->removeAt(removeAt); });
    p.run(112, [&] { ListView1->selectAt(target); });
    p.run(114, [&] { ListView1->scrollIntoView(target); });
    p.run(116, [&] { ListView1->focusList(); });
}

void FileListPart::PushButton7_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton7_Click);
    p.run(100, [&] {
        if (!listIsBusy()) ListView1->removeAll();
    });
}

bool FileListPart::saving() const {
    return services_.saving && services_.saving();
}

bool FileListPart::listIsBusy() const {
    return window_.mousePointer() == pointer::Busy || saving();
}

namespace {

// Removal has no report of its own; a failure just leaves the list as it is.
void removeSelected(bool busy, FileListView& list) {
    SkipSilently([&] {
        if (busy) return;
        if (list.count() == 0) return;
        if (const int position = list.selectedPosition()) list.removeAt(position);
    });
}

}  // namespace

void FileListPart::ListView1_DblClick() {
    removeSelected(listIsBusy(), *ListView1);
}

void FileListPart::ListView1_KeyDown(int keyCode, int /*shift*/) {
    if (keyCode == kDeleteKey) removeSelected(listIsBusy(), *ListView1);
}

}  // namespace slidevane
