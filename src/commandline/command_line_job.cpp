#include "commandline/command_line_job.h"

#include "commandline/console_prompts.h"
#include "commandline/font_lines.h"
#include "commandline/hidden_slides_note.h"
#include "commandline/job_manifest.h"
#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/folder_probe.h"
#include "export/picture_box.h"
#include "export/saved_images.h"
#include "filelist/add_folder.h"
#include "platform/event_loop.h"
#include "platform/file_helpers.h"
#include "platform/file_system.h"
#include "platform/presentation_application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

// An argument's path made absolute and clean; its bytes are kept as they are.
QString absolutePath(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path);
}

// Reads all of `descriptor`; false on a read error, with errno telling which.
bool readAll(int descriptor, QByteArray& contents) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n > 0) {
            contents.append(buffer, n);
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

// Adds the paths a file list names to `paths`: one a line, each the bytes it is. Empty lines
// are skipped, and a line's final carriage return is dropped, so that a list written on Windows
// names the same files (a name that really ends in one cannot be listed). A NUL byte is in no
// path: the list is refused, naming `list` and the line. Returns why, or nothing.
std::optional<QString> addPathsOfList(const QByteArray& contents, const QString& list,
                                      QStringList& paths) {
    int number = 0;
    for (QByteArray line : contents.split('\n')) {
        ++number;
        if (line.contains('\0'))
            return QStringLiteral("%1 has a NUL byte in line %2, which no path can hold")
                .arg(list)
                .arg(number);
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) paths << PathFromBytes(line);
    }
    return std::nullopt;
}

// Adds the paths of the request's file lists to `inputs`, list by list. Returns why a list
// cannot be read, or nothing once all were.
std::optional<QString> addListedInputs(const CommandLineServices& s,
                                       const CommandLineJobRequest& request, QStringList& inputs) {
    for (const QString& list : request.fileLists) {
        if (list == QLatin1String("-")) {
            const std::optional<QByteArray> contents =
                s.readStandardInput ? s.readStandardInput() : std::nullopt;
            if (!contents) return QStringLiteral("standard input (--files-from -) cannot be read");
            if (auto problem = addPathsOfList(
                    *contents, QStringLiteral("standard input (--files-from -)"), inputs))
                return problem;
            continue;
        }
        QByteArray contents;
        const int descriptor = ::open(PathBytes(list).constData(), O_RDONLY | O_CLOEXEC);
        const bool read = descriptor >= 0 && readAll(descriptor, contents);
        const int error = errno;
        if (descriptor >= 0) ::close(descriptor);
        if (!read)
            return QStringLiteral("the file list \"%1\" cannot be read: %2")
                .arg(DisplayPath(list), QString::fromLocal8Bit(std::strerror(error)));
        if (auto problem = addPathsOfList(
                contents, QStringLiteral("the file list \"%1\"").arg(DisplayPath(list)), inputs))
            return problem;
    }
    return std::nullopt;
}

// A file of the job, and the folder argument it was found in (none for a file given as such).
struct ListedFile {
    QString path;
    QString root;
};

// The listed files: files as given (made absolute), folders by their files; what the folders'
// walks left out or met twice goes to `notes`.
std::vector<ListedFile> listFiles(const CommandLineServices& s,
                                  const CommandLineJobRequest& request, const QStringList& inputs,
                                  FolderTreeNotes& notes) {
    std::vector<ListedFile> files;
    Procedure p(s.prompts, tags::Form1_PushButton5_Click);
    for (const QString& input : inputs) {
        const QString path = absolutePath(input);
        if (FolderExists(s.services.fs, path) != true) {
            files.push_back({path, {}});
            continue;
        }
        const QString root = WithoutTrailingSeparators(path);
        FolderTreeNotes tree = ImportFolderTree(
            FolderServices{s.services.fs, s.services.events, s.services.prompts}, root,
            QStringLiteral("*.") + request.extension,
            [&](int line, const std::function<void()>& statement) {
                return p.run(line, statement);
            },
            [&](const QString& file) {
                files.push_back({file, root});
            });
        notes.add(std::move(tree));
    }
    return files;
}

// Each file once: a later path to a file listed before (the same path, or another one that
// leads to it through links) is left out. Returns how many were.
int leaveOutDuplicates(FileSystem& fs, std::vector<ListedFile>& files) {
    std::set<FileIdentity> identities;
    QSet<QString> unreadable;  // files without an identity (missing, say), by their paths
    std::vector<ListedFile> once;
    once.reserve(files.size());
    for (ListedFile& file : files) {
        const std::optional<FileIdentity> identity = fs.fileIdentity(file.path);
        const bool first =
            identity ? identities.insert(*identity).second : !unreadable.contains(file.path);
        if (!identity) unreadable.insert(file.path);
        if (first) once.push_back(std::move(file));
    }
    const int duplicates = static_cast<int>(files.size() - once.size());
    files = std::move(once);
    return duplicates;
}

// Makes the folders of `below` under `base` where missing, as mkdir -p does. Returns what stands
// in the way, or nothing once the last one is a folder. `linksWillDo`: a link to a folder counts
// as one (a path the user named); otherwise each part must be a folder of its own.
std::optional<QString> makeFolders(const QString& base, const QString& below, bool linksWillDo) {
    QString made = base;
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!made.endsWith(QLatin1Char('/'))) made += QLatin1Char('/');
        made += part;
        const QByteArray bytes = PathBytes(made);
        struct stat status {};
        const int found =
            linksWillDo ? ::stat(bytes.constData(), &status) : ::lstat(bytes.constData(), &status);
        if (found == 0) {
            if (S_ISDIR(status.st_mode)) continue;
            return QStringLiteral("\"%1\" is not a folder%2")
                .arg(DisplayPath(made), linksWillDo ? QString() : QStringLiteral(" of its own"));
        }
        if (::mkdir(bytes.constData(), 0777) != 0 && errno != EEXIST)
            return QStringLiteral("\"%1\" cannot be made: %2")
                .arg(DisplayPath(made), QString::fromLocal8Bit(std::strerror(errno)));
    }
    return std::nullopt;
}

// The sub-folder a file found in a folder has below its folder argument; empty for a file right
// in it or given as such.
QString subFolderOf(const ListedFile& file) {
    const QString root = file.root.endsWith(QLatin1Char('/')) ? file.root : file.root + '/';
    if (file.root.isEmpty() || !file.path.startsWith(root)) return QString();
    const QString below = file.path.mid(root.size());
    const qsizetype slash = below.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : below.left(slash);
}

// The output folder of a file found in a folder, with --keep-folders: the same sub-folder of
// `output` as the file has below its folder argument, made where missing. Each part must be a
// folder of its own, not a link: the images go nowhere the user did not ask for.
QString keptFolder(const QString& output, const ListedFile& file) {
    const QString folder = subFolderOf(file);
    if (folder.isEmpty()) return output;
    if (const std::optional<QString> problem = makeFolders(output, folder, false)) {
        throw Failure(fail::PathNotFound, QStringLiteral("Cannot save into \"%1\": %2.")
                                              .arg(DisplayPath(output + folder), *problem));
    }
    return output + folder + QLatin1Char('/');
}

// Why a folder argument gave no file: the pattern its files must match, and how to take others.
QString noFilesAdded(const CommandLineJobRequest& request) {
    const QString other =
        request.extension == QLatin1String("odp") ? QStringLiteral("pptx") : QStringLiteral("odp");
    return QStringLiteral(
               "No files added: no file in the folders given matches \"*.%1\"; use "
               "--extension to take others, e.g. --extension %2.")
        .arg(request.extension, other);
}

// Why a file without a failure report still gave no image.
QString nothingWritten(const CommandLineJobRequest& request) {
    const qint16 slide = CopiedSlide(request.save, request.slide);
    if (slide == 0) return QStringLiteral("no image was written: the presentation has no slides.");
    return QStringLiteral("no image was written: the presentation has no slide %1.").arg(slide);
}

// The summary line: files, images written, files failed, with --skip-existing the files whose
// images were there already; and when there were any, the files a failure that ended the job
// left unattempted, and the duplicates left out of the list.
QString summary(size_t files, int images, int filesFailed, std::optional<int> skipped,
                size_t notAttempted, int duplicates) {
    const auto fileWord = [](size_t n) {
        return n == 1 ? QStringLiteral("file") : QStringLiteral("files");
    };
    QString line = QStringLiteral("slidevane: %1 %2, %3 %4 written, %5 %6 failed")
                       .arg(files)
                       .arg(fileWord(files))
                       .arg(images)
                       .arg(images == 1 ? QStringLiteral("image") : QStringLiteral("images"))
                       .arg(filesFailed)
                       .arg(fileWord(static_cast<size_t>(filesFailed)));
    if (skipped) line += QStringLiteral(", %1 skipped").arg(*skipped);
    if (notAttempted > 0)
        line +=
            QStringLiteral(", %1 %2 not attempted").arg(notAttempted).arg(fileWord(notAttempted));
    if (duplicates > 0)
        line +=
            QStringLiteral(", %1 %2 left out")
                .arg(duplicates)
                .arg(duplicates == 1 ? QStringLiteral("duplicate") : QStringLiteral("duplicates"));
    return line + QLatin1Char('.');
}

}  // namespace

std::optional<QByteArray> ReadStandardInput() {
    QByteArray contents;
    if (!readAll(STDIN_FILENO, contents)) return std::nullopt;
    return contents;
}

int RunCommandLineJob(const CommandLineServices& s, const CommandLineJobRequest& request) {
    // The lists are read before anything is made, so that a wrong one changes nothing.
    QStringList inputs = request.inputs;
    if (const std::optional<QString> problem = addListedInputs(s, request, inputs)) {
        s.writeLine(UsageErrorText(*problem + QLatin1Char('.')));
        return kExitUsage;
    }

    // The output folder as the window's box holds it: absolute, with its trailing separator.
    const QString output =
        WithoutTrailingSeparators(absolutePath(request.outputFolder)) + QLatin1Char('/');
    if (const std::optional<QString> problem = makeFolders(QString(), output, true)) {
        s.writeLine(UsageErrorText(QStringLiteral("the output folder \"%1\" cannot be made: %2.")
                                       .arg(DisplayPath(request.outputFolder), *problem)));
        return kExitUsage;
    }
    // Found by making a file there, before any presentation is drawn: a read-only file system
    // would otherwise fail every image of every file.
    if (const int error = FolderWriteError(output); error != 0) {
        s.writeLine(UsageErrorText(QStringLiteral("the output folder \"%1\" cannot be written: %2.")
                                       .arg(DisplayPath(request.outputFolder),
                                            QString::fromLocal8Bit(std::strerror(error)))));
        return kExitUsage;
    }
    // Before anything is opened, a manifest that could not be written is a mistake of the call.
    if (s.manifest) {
        if (const std::optional<QString> problem = s.manifest->problem()) {
            s.writeLine(UsageErrorText(*problem + QLatin1Char('.')));
            return kExitUsage;
        }
        s.manifest->begin({output, request.format.name()});
    }
    s.prompts.setVerbose(request.verbose);

    if (inputs.isEmpty()) {
        s.prompts.message(QStringLiteral("No files added: the file lists given name no file."));
        return kExitFailed;
    }
    const int reportsAtStart = s.prompts.reports();
    FolderTreeNotes notes;
    std::vector<ListedFile> listed = listFiles(s, request, inputs, notes);
    // Said once each, and no failure: hidden entries are left out on purpose, and a folder met
    // twice loses nothing, but the user learns where its files were taken.
    for (const QString& line : FolderTreeNoticeLines(notes)) s.prompts.message(line);
    if (listed.empty()) {
        // A folder that could not be read has said so; the extension is not what is wrong.
        if (s.prompts.reports() == reportsAtStart) s.prompts.message(noFilesAdded(request));
        return kExitFailed;
    }
    // Decided on the whole list, before the shards, so every run leaves out the same ones.
    const int duplicates = leaveOutDuplicates(s.services.fs, listed);
    std::vector<ListedFile> files;
    for (size_t i = 0; i < listed.size(); ++i)
        if (request.shard.takes(static_cast<qsizetype>(i))) files.push_back(listed[i]);
    // The folder walk's own reports count too.
    bool failed = s.prompts.reports() > reportsAtStart;
    // Another run's share: nothing of this one to do.
    if (files.empty()) {
        if (s.manifest) s.manifest->setSummary({.duplicates = duplicates});
        s.writeLine(summary(0, 0, 0, request.skipExisting ? std::optional<int>(0) : std::nullopt, 0,
                            duplicates));
        return failed ? kExitFailed : kExitAllSaved;
    }

    // With --skip-existing, the images earlier runs saved, found before any deck is opened: when
    // every deck has its images, no office starts. Decks of one image name are told apart in
    // the loop (keepImages).
    const SavedImages saved(request.save, request.slide, request.format.extension());
    std::vector<std::optional<QStringList>> found(files.size());
    if (request.skipExisting) {
        for (size_t i = 0; i < files.size(); ++i) {
            const QString sub = request.keepFolders ? subFolderOf(files[i]) : QString();
            found[i] =
                saved.find(files[i].path, sub.isEmpty() ? output : output + sub + QLatin1Char('/'));
        }
    }
    int skipped = 0;
    bool markRefused = false;  // said once: the images' folder takes no completion mark
    QElapsedTimer clock;
    clock.start();

    s.services.engine.setSlideSize(request.format.slideSize());
    // Text and fonts only for a manifest or --fonts: reading them costs the office time.
    const bool facts = s.manifest != nullptr;
    const bool fonts = facts || request.fonts;
    s.services.engine.setSlideText(fonts);
    s.services.engine.setHiddenSkipped(request.skipHidden);
    // As the window's job does: the engine may load the next presentation while this one is
    // written.
    QStringList paths;
    for (size_t i = 0; i < files.size(); ++i)
        if (!found[i]) paths << files[i].path;
    if (!paths.isEmpty()) s.services.engine.expect(paths, CopiedSlide(request.save, request.slide));

    PictureBox creator;
    creator.setAutoSize(true);
    PictureBox canvas;
    const qint16 imageLayout = request.imageLayout;
    QString folder = output;
    Powerpoint powerpoint(
        s.services, [&folder] { return folder; }, creator, canvas, imageLayout);
    powerpoint.beginJob(request.format,
                        {.skipHidden = request.skipHidden, .facts = facts, .fonts = fonts});

    int filesFailed = 0;
    size_t notAttempted = 0;
    const auto images = [&] {
        return powerpoint.slideImagesWritten() + powerpoint.joinedImagesWritten();
    };
    // After every deck, so that a job ended by a signal leaves a manifest of the decks done.
    const auto recordDeck = [&](const DeckRecord& record, DeckStatus status,
                                const QStringList& reports) {
        if (!s.manifest) return;
        s.manifest->addDeck({record, status, reports, request.skipHidden});
        s.manifest->setSummary(
            {qint64(files.size()), images(), filesFailed, skipped, 0, duplicates});
    };
    JobProgress progress(
        request.progress, s.terminal, s.writeLine, static_cast<qsizetype>(files.size()),
        [&clock] { return clock.elapsed(); }, images);
    for (size_t i = 0; i < files.size(); ++i) {
        const QString& path = files[i].path;
        const QString name = FileNameFromPath(path);
        progress.starting(path);
        if (found[i] && powerpoint.keepImages(path, *found[i])) {
            ++skipped;
            progress.finished(path, DeckOutcome::Skipped, 0);
            recordDeck(DeckRecord{path, -1, {}, {}, {}}, DeckStatus::Skipped, {});
            continue;
        }
        const int imagesBefore = images();
        // The deck as it is before it is opened: a change while it is saved is then seen.
        const std::optional<FileVersion> before = FileVersion::Of(path);
        s.prompts.setCurrentFile(name);
        const int reportsBefore = s.prompts.reports();
        const bool joined = request.save == SaveOption::AllSlidesAsOne;
        const int writtenBefore =
            joined ? powerpoint.joinedImagesWritten() : powerpoint.slideImagesWritten();
        bool placed = true;
        if (request.keepFolders) {
            try {
                folder = keptFolder(output, files[i]);
            } catch (const Failure& failure) {
                s.prompts.message(failure.description());
                placed = false;
            }
        }
        if (placed) {
            SaveFile(powerpoint, request.save, path, request.slide);
            s.services.events.yield();
        }
        bool fileFailed = !placed;
        if (s.prompts.reports() > reportsBefore) {
            fileFailed = true;
        } else if (placed && (joined ? powerpoint.joinedImagesWritten()
                                     : powerpoint.slideImagesWritten()) == writtenBefore) {
            // Hidden slides skipped as asked are no failure.
            const std::optional<QString> hidden = HiddenSlidesNote(powerpoint.lastDeck());
            s.prompts.message(hidden ? *hidden : nothingWritten(request));
            fileFailed = !hidden;
        }
        s.prompts.setCurrentFile(QString());
        if (request.fonts && placed)
            for (const QString& line : FontLines(path, powerpoint.lastDeck().fonts))
                s.writeLine(line);
        if (fileFailed) {
            failed = true;
            ++filesFailed;
        } else if (const int error =
                       before ? saved.markComplete(s.services.fs, powerpoint.lastDeck(), *before)
                              : 0;
                   error != 0 && request.skipExisting && !markRefused) {
            markRefused = true;
            s.writeLine(
                QStringLiteral("slidevane: the images in \"%1\" cannot be marked "
                               "complete (%2): --skip-existing saves their decks again "
                               "on the next run.")
                    .arg(DisplayPath(folder), QString::fromLocal8Bit(std::strerror(error))));
        }
        progress.finished(path, fileFailed ? DeckOutcome::Failed : DeckOutcome::Saved,
                          images() - imagesBefore);
        recordDeck(placed ? powerpoint.lastDeck() : DeckRecord{path, -1, {}, {}, {}},
                   fileFailed ? DeckStatus::Failed : DeckStatus::Saved, s.prompts.takeFileLines());
        // The output folder is gone or full: every file after would fail the same way.
        if (powerpoint.jobEnded()) {
            notAttempted = files.size() - i - 1;
            break;
        }
    }
    progress.end();
    if (s.manifest)
        s.manifest->setSummary({qint64(files.size()), images(), filesFailed, skipped,
                                qint64(notAttempted), duplicates});
    // Said once for all the files that clashed, and only where the option would help them.
    const bool fromFolders = std::any_of(
        files.begin(), files.end(), [](const ListedFile& file) { return !file.root.isEmpty(); });
    if (powerpoint.collisions() > 0 && !request.keepFolders && fromFolders)
        s.writeLine(QStringLiteral(
            "slidevane: Use --keep-folders to save files of the same name from different "
            "folders."));
    // The summary's counts stay as scripts read them; the cause is a line of its own.
    if (notAttempted > 0 && !powerpoint.jobEndCause().isEmpty())
        s.writeLine(QStringLiteral("slidevane: %1 not attempted: %2.")
                        .arg(notAttempted == 1 ? QStringLiteral("1 file was")
                                               : QStringLiteral("%1 files were").arg(notAttempted),
                             powerpoint.jobEndCause()));
    s.writeLine(summary(files.size(), images(), filesFailed,
                        request.skipExisting ? std::optional<int>(skipped) : std::nullopt,
                        notAttempted, duplicates));
    return failed ? kExitFailed : kExitAllSaved;
}

}  // namespace slidevane
