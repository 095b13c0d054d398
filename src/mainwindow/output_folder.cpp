#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "filelist/add_folder.h"
#include "mainwindow/form1.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

#include <QLineEdit>

namespace slidevane {

using settings_key::kFolder;

void Form1::Text3_Change() {
    // No report of its own; a refused write must not end the program.
    SkipSilently([&] { services_.settings.WriteSetting(kFolder, Text3->text()); });
}

void Form1::PushButton4_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton4_Click);
    QString path;
    // The dialog opens where the images go now, to pick that folder's neighbour or a
    // folder below it.
    p.run(100, [&] {
        path = PickFolder(services_.dialogs, QStringLiteral("Select Folder"), Text3->text());
    });
    if (p.test(102, [&] { return path.isEmpty(); })) return;
    p.run(104, [&] { Text3->setText(NormalizePath(path + QLatin1Char('/'))); });
    p.run(106, [&] { services_.settings.WriteSetting(kFolder, Text3->text()); });
}

}  // namespace slidevane
