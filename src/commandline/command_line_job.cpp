#include "commandline/command_line_job.h"

#include "commandline/console_prompts.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/image_resolution.h"
#include "export/picture_box.h"
#include "filelist/add_folder.h"
#include "platform/event_loop.h"
#include "platform/file_helpers.h"
#include "platform/presentation_application.h"

#include <QDir>
#include <QFileInfo>

namespace slidevane {

namespace {

using Save = CommandLineJobRequest::Save;

// The listed files: files as given (made absolute), folders by their files.
QStringList listFiles(const CommandLineServices& s, const CommandLineJobRequest& request) {
    QStringList files;
    Procedure p(s.prompts, tags::Form1_PushButton5_Click);
    for (const QString& input : request.inputs) {
        const QFileInfo info(input);
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (!info.isDir()) {
            files << path;
            continue;
        }
        ImportFolderTree(
            FolderServices{s.services.fs, s.services.events, s.services.prompts},
            WithoutTrailingSeparators(path), QStringLiteral("*.") + request.extension,
            [&](int line, const std::function<void()>& statement) {
                return p.run(line, statement);
            },
            [&](const QString& file) { files << file; });
    }
    return files;
}

// Why a file without a failure report still gave no image.
QString nothingWritten(const CommandLineJobRequest& request) {
    switch (request.save) {
        case Save::EachSlide:
        case Save::AllSlidesJoined:
            return QStringLiteral("no image was written: the presentation has no slides.");
        case Save::FirstSlide:
            return QStringLiteral("no image was written: the presentation has no slide 1.");
        case Save::SecondSlide:
            return QStringLiteral("no image was written: the presentation has no slide 2.");
        case Save::OneSlide:
            break;
    }
    return QStringLiteral("no image was written: the presentation has no slide %1.")
        .arg(request.slide);
}

// The slide the job copies from every file (0: all of them), as the engine's hint takes it.
qint16 expectedSlide(const CommandLineJobRequest& request) {
    switch (request.save) {
        case Save::FirstSlide:
            return 1;
        case Save::SecondSlide:
            return 2;
        case Save::OneSlide:
            return request.slide;
        case Save::EachSlide:
        case Save::AllSlidesJoined:
            break;
    }
    return 0;
}

}  // namespace

int RunCommandLineJob(const CommandLineServices& s, const CommandLineJobRequest& request) {
    // The output folder as the window's box holds it: absolute, with its trailing separator.
    const QString folder =
        QDir::cleanPath(QFileInfo(request.outputFolder).absoluteFilePath()) + QLatin1Char('/');
    if (FolderExists(s.services.fs, folder) != true) {
        s.writeLine(QStringLiteral("slidevane: the output folder \"%1\" does not exist.\n")
                        .arg(request.outputFolder) +
                    CommandLineUsage());
        return kExitUsage;
    }

    const QStringList files = listFiles(s, request);
    if (files.isEmpty()) {
        s.prompts.message(QStringLiteral("No files added."));
        return kExitFailed;
    }

    s.services.engine.setResolution(request.resolution.value_or(ReadResolution(s.settings)));
    // As the window's job does: the engine may load the next presentation while this one is
    // written.
    s.services.engine.expect(files, expectedSlide(request));

    PictureBox creator;
    creator.setAutoSize(true);
    PictureBox canvas;
    const qint16 imageLayout = request.imageLayout;
    Powerpoint powerpoint(
        s.services, [&folder] { return folder; }, creator, canvas, imageLayout);

    bool failed = s.prompts.reports() > 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files.at(i);
        const QString name = FileNameFromPath(path);
        if (s.progressShown)
            s.writeLine(QStringLiteral("Processing: %1 (%2/%3)")
                            .arg(name, QString::number(i + 1), QString::number(files.size())));
        s.prompts.setCurrentFile(name);
        const int reportsBefore = s.prompts.reports();
        const bool joined = request.save == Save::AllSlidesJoined;
        const int writtenBefore =
            joined ? powerpoint.joinedImagesWritten() : powerpoint.slideImagesWritten();
        switch (request.save) {
            case Save::EachSlide:
                powerpoint.SaveEachSlideAsImage(path);
                break;
            case Save::AllSlidesJoined:
                powerpoint.SaveAllSlidesAsOneImage(path);
                break;
            case Save::FirstSlide:
                powerpoint.SaveXSlideAsImage(path, 1);
                break;
            case Save::SecondSlide:
                powerpoint.SaveXSlideAsImage(path, 2);
                break;
            case Save::OneSlide:
                powerpoint.SaveXSlideAsImage(path, request.slide);
                break;
        }
        s.services.events.yield();
        if (s.prompts.reports() > reportsBefore) {
            failed = true;
        } else if ((joined ? powerpoint.joinedImagesWritten() : powerpoint.slideImagesWritten()) ==
                   writtenBefore) {
            s.prompts.message(nothingWritten(request));
            failed = true;
        }
        s.prompts.setCurrentFile(QString());
    }
    return failed ? kExitFailed : kExitAllSaved;
}

}  // namespace slidevane
