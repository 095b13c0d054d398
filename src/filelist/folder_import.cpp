// "Add All Files In Folder": every file of a folder tree whose name matches the extension the
// user gives.
#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "filelist/add_folder.h"
#include "filelist/file_list_view.h"
#include "mainwindow/form1.h"
#include "platform/file_system.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace slidevane {

namespace {

const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");
const QString kExtensionKey = QStringLiteral("Extension");
const QString kLastFolderKey = QStringLiteral("LastFolder");
const QString kDefaultExtension = QStringLiteral("ppt*");

// A writable hidden file: archive and hidden, nothing else.
constexpr int kHiddenArchive = attr::Archive | attr::Hidden;

// An existing file that is not a writable hidden one; its attribute word is read once for
// both tests.
bool isWantedFile(FileSystem& fs, const QString& path) {
    int attributes = 0;
    if (!skipSilently([&] { attributes = fs.attributes(path); })) return false;
    return (attributes & attr::Archive) != 0 && attributes != kHiddenArchive;
}

}  // namespace

void Form1::PushButton5_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton5_Click);
    QString answer;
    p.run(100, [&] {
        answer = services_.prompts.input(
            kExtensionPrompt, QString(),
            services_.settings.ReadSetting(kExtensionKey, kDefaultExtension));
    });
    if (p.test(102, [&] { return answer.isEmpty(); })) return;
    p.run(104, [&] { services_.settings.WriteSetting(kExtensionKey, answer); });

    QString rememberedFolder;
    QString chosen;
    p.run(106, [&] {
        rememberedFolder = services_.settings.ReadSetting(kLastFolderKey, QString());
        chosen = PickFolder(services_.dialogs, kFolderPrompt, rememberedFolder);
    });
    if (p.test(108, [&] { return chosen.isEmpty(); })) return;
    p.run(333, [&] { rememberedFolder = chosen; });
    p.run(334, [&] { services_.settings.WriteSetting(kLastFolderKey, rememberedFolder); });

    p.run(110, [&] { setMousePointer(pointer::Busy); });
    QStringList folders;
    p.run(112, [&] { folders = QStringList{chosen + QLatin1Char('/')}; });
    p.run(114, [&] {
        GetSubDirectories2016(FolderServices{services_.fs, services_.events, services_.prompts},
                              folders, true);
    });

    const QString pattern = QStringLiteral("*.") + answer;
    for (QString folder : folders) {
        p.run(118, [&] { folder.chop(1); });
        QStringList names;
        p.run(120, [&] { names = ListFolderFiles(services_.fs, folder, pattern); });
        for (const QString& name : names) {
            if (!p.test(124, [&] { return !name.startsWith(QLatin1Char('~')); })) continue;
            QString path;
            p.run(126, [&] { path = folder + QLatin1Char('/') + name; });
            if (p.test(128, [&] { return isWantedFile(services_.fs, path); }))
                p.run(128, [&] { ListView1->append(NormalizePath(path)); });
        }
    }

    p.run(132, [&] { setMousePointer(pointer::Default); });
}

}  // namespace slidevane
