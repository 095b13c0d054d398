// "Add All Files In Folder": every file of a folder tree whose name matches the extension the
// user gives.
#include "common/location_tags.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "filelist/add_folder.h"
#include "filelist/file_list_part.h"
#include "platform/mouse_pointer.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

namespace slidevane {

namespace {

const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");

}  // namespace

void FileListPart::PushButton5_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton5_Click);
    QString answer;
    p.run(100, [&] {
        // Cancel and an empty answer both end it here.
        answer = services_.prompts
                     .input(kExtensionPrompt, QString(),
                            services_.settings.ReadSetting(settings_key::kExtension,
                                                           settings_key::kDefaultExtension))
                     .value_or(QString());
    });
    if (p.test(102, [&] { return answer.isEmpty(); })) return;
    p.run(104, [&] { services_.settings.WriteSetting(settings_key::kExtension, answer); });

    QString rememberedFolder;
    QString chosen;
    p.run(106, [&] {
        rememberedFolder = services_.settings.ReadSetting(settings_key::kLastFolder, QString());
        chosen = PickFolder(services_.dialogs, kFolderPrompt, rememberedFolder);
    });
    if (p.test(108, [&] { return chosen.isEmpty(); })) return;
    p.run(333, [&] { rememberedFolder = chosen; });
    p.run(334,
          [&] { services_.settings.WriteSetting(settings_key::kLastFolder, rememberedFolder); });

    p.run(110, [&] { window_.setMousePointer(pointer::Busy); });
    const FolderTreeNotes notes = ImportFolderTree(
        FolderServices{services_.fs, services_.events, services_.prompts}, chosen,
        QStringLiteral("*.") + answer,
        [&](int line, const std::function<void()>& statement) { return p.run(line, statement); },
        [&](const QString& path) { ListView1->append(path); });

    p.run(132, [&] { window_.setMousePointer(pointer::Default); });
    // Hidden entries are left out by rule, and a folder met twice is taken once: the user hears
    // how many, and where, once.
    p.run(136, [&] { ShowFolderTreeNotes(services_.prompts, notes); });
}

}  // namespace slidevane
