#include "export/save_job_driver.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/numeric.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "export/folder_probe.h"
#include "export/image_option_dialog.h"
#include "export/save_job_window.h"
#include "export/save_options.h"
#include "platform/event_loop.h"
#include "platform/file_helpers.h"
#include "platform/presentation_application.h"
#include "platform/private_folder.h"
#include "platform/progress_bar.h"

#include <optional>

namespace slidevane {

namespace {

// Which option each file is saved with is asked anew for every file, one option after the
// other in selector order: a test, then the save statement of the option it finds.
struct OptionLines {
    SaveOption option;
    int test;
    int save;
};
constexpr OptionLines kOptionLines[] = {{SaveOption::EachSlide, 138, 140},
                                        {SaveOption::AllSlidesAsOne, 142, 144},
                                        {SaveOption::FirstSlide, 146, 148},
                                        {SaveOption::SecondSlide, 150, 152},
                                        {SaveOption::XSlide, 154, 156}};

// The slide number typed for "x slide" (Failure 6 when it does not fit); the other options
// need none.
qint16 chosenSlide(SaveOption option, const QString& answer) {
    return option == SaveOption::XSlide ? ToInt16(answer) : qint16(0);
}

}  // namespace

SaveJobDriver::SaveJobDriver(ExportServices services, SaveJobWindow& window, PictureBox& creator,
                             PictureBox& canvas, qint16& imageLayout, QString programFolder,
                             QWidget* dialogParent)
    : services_(services),
      window_(window),
      imageLayout_(imageLayout),
      programFolder_(std::move(programFolder)),
      dialogParent_(dialogParent),
      powerpoint_(
          services, [&window] { return window.outputFolderText(); }, creator, canvas, imageLayout) {
}

void SaveJobDriver::PushButton2_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton2_Click);
    Prompts& prompts = services_.prompts;

    if (p.test(100, [&] { return window_.IsSaving(); })) return;
    p.run(102, [&] { window_.IsSaving() = true; });
    if (p.test(104, [&] { return window_.fileCount() > 0; })) {
        if (p.test(106, [&] {
                return FolderExists(services_.fs, window_.outputFolderText()) == true;
            })) {
            // A folder that takes no file (a read-only file system, say) is said before any
            // presentation is drawn, not after every slide of every one failed to be written.
            QString refused;
            p.run(180, [&] { refused = OutputFolderRefusal(window_.outputFolderText()); });
            // So is a temporary folder the office cannot work in: every deck would fail alike.
            QString noTemporaryFolder;
            if (refused.isEmpty())
                p.run(182, [&] { noTemporaryFolder = PrivateFolder::TemporaryRootProblem(); });
            if (!refused.isEmpty()) {
                p.run(180, [&] { prompts.message(refused); });
            } else if (!noTemporaryFolder.isEmpty()) {
                p.run(182, [&] {
                    prompts.message(
                        QStringLiteral("Cannot start the office: %1.").arg(noTemporaryFolder));
                });
            } else if (p.test(108, [&] { return !powerpoint_.PowerPointOpenWarning(); })) {
                runJob(p);
            }
        } else {
            p.run(174, [&] {
                prompts.message(
                    QStringLiteral("Folder does not exist. Please select another folder."));
            });
        }
    } else {
        p.run(176, [&] { prompts.message(QStringLiteral("No files added.")); });
    }
    p.run(178, [&] { window_.IsSaving() = false; });
}

void SaveJobDriver::runJob(Procedure& p) {
    p.run(110, [&] { window_.setMousePointer(pointer::Busy); });
    p.run(112, [&] { imageLayout_ = 1; });
    // One format and one size for the whole job, as chosen when it starts.
    ImageFormat format;
    p.run(112, [&] { format = window_.imageFormat(); });
    p.run(112, [&] { services_.engine.setSlideSize(format.slideSize()); });

    const std::optional<QString> answer = askOptionDetails(p);
    if (!answer) {
        // Nothing was asked of the engine yet: nothing is saved and nothing said.
        p.run(160, [&] { window_.setMousePointer(pointer::Default); });
        return;
    }
    expectFiles(*answer);
    powerpoint_.beginJob(format);
    const int imagesBefore = imagesWritten();
    JobCounts counts;
    window_.jobBegins();
    saveFiles(p, *answer, counts);
    counts.images = imagesWritten() - imagesBefore;
    if (powerpoint_.jobEnded()) counts.endCause = powerpoint_.jobEndCause();
    p.run(160, [&] { window_.setMousePointer(pointer::Default); });
    p.run(162, [&] { window_.progressBar().setValue(0); });
    p.run(164, [&] { window_.progressBar().setText(QStringLiteral("Progress Bar")); });
    p.run(172, [&] { window_.jobEnds(counts); });
}

int SaveJobDriver::imagesWritten() const {
    return powerpoint_.slideImagesWritten() + powerpoint_.joinedImagesWritten();
}

std::optional<QString> SaveJobDriver::askOptionDetails(Procedure& p) {
    if (p.test(114, [&] { return chosenOption() == SaveOption::XSlide; })) return askSlideNumber(p);
    if (p.test(124, [&] { return chosenOption() == SaveOption::AllSlidesAsOne; })) chooseLayout(p);
    return QString();
}

std::optional<QString> SaveJobDriver::askSlideNumber(Procedure& p) {
    Prompts& prompts = services_.prompts;
    QString answer;
    for (;;) {
        bool cancelled = false;
        p.run(116, [&] {
            const std::optional<QString> typed =
                prompts.input(QStringLiteral("Enter X: "), QStringLiteral("Input X"), QString());
            cancelled = !typed;
            answer = typed.value_or(QString());
        });
        if (cancelled) return std::nullopt;
        if (p.test(118, [&] { return !IsNumeric(answer); }))
            p.run(120, [&] { prompts.message(QStringLiteral("Must be a numeric entry.")); });
        if (p.test(122, [&] { return IsNumeric(answer); })) return answer;
    }
}

void SaveJobDriver::chooseLayout(Procedure& p) {
    p.run(126, [&] {
        Form2 dialog(imageLayout_, services_.prompts, services_.fs, programFolder_, dialogParent_);
        services_.prompts.showModal(dialog);
    });
}

void SaveJobDriver::saveFiles(Procedure& p, const QString& answer, JobCounts& counts) {
    if (const auto n = p.value<int>(128, [&] { return window_.fileCount(); })) {
        counts.listed = *n;
        // An output folder gone in the middle is reported once; the files after it would only
        // fail the same way. A stop asked for while a file is saved takes effect after that
        // file.
        running_ = true;
        stopAsked_ = false;
        for (int i = 1; i <= *n && !powerpoint_.jobEnded() && !stopAsked_; ++i) {
            QString path;
            p.run(130, [&] { path = window_.fileAt(i); });
            ++counts.attempted;
            window_.fileBegins(path);
            showProgress(p, i, path);
            saveFile(p, path, answer);
        }
    }
    running_ = false;
}

void SaveJobDriver::showProgress(Procedure& p, int position, const QString& path) {
    p.run(132, [&] {
        const int count = window_.fileCount();
        if (count == 0) throw Failure(fail::InvalidProcedureCall);
        const double percent = static_cast<double>(position) / count * 100.0;
        if (percent > 100.0) throw Failure(fail::InvalidPropertyValue);
        window_.progressBar().setValue(static_cast<int>(percent));
    });
    p.run(134, [&] {
        window_.progressBar().setText(QStringLiteral("Processing: ") + FileNameFromPath(path));
    });
    p.run(136, [&] { services_.events.yield(); });
}

void SaveJobDriver::saveFile(Procedure& p, const QString& path, const QString& answer) {
    // Read anew for every file: a change during the job applies from the next file on.
    for (const OptionLines& lines : kOptionLines) {
        const SaveOption option = lines.option;
        if (p.test(lines.test, [&] { return chosenOption() == option; })) {
            p.run(lines.save,
                  [&] { SaveFile(powerpoint_, option, path, chosenSlide(option, answer)); });
            return;
        }
    }
}

void SaveJobDriver::askToStop() {
    if (!running_ || stopAsked_) return;
    if (services_.prompts.message(QStringLiteral("Stop after the current file?"),
                                  Prompts::Buttons::YesNo) == Prompts::Answer::Yes)
        stopAsked_ = true;
}

std::optional<SaveOption> SaveJobDriver::chosenOption() const {
    return SaveOptionFromText(window_.saveOptionText());
}

void SaveJobDriver::expectFiles(const QString& answer) {
    // Only a hint, so that the engine can load the next presentation while the job works on
    // the current one; a failure here is not the job's and shows nowhere.
    try {
        const std::optional<SaveOption> option = chosenOption();
        if (!option) return;
        const qint16 slide = CopiedSlide(*option, chosenSlide(*option, answer));
        // A slide number below 1 names no slide of any file.
        if (*option == SaveOption::XSlide && slide < 1) return;
        QStringList paths;
        const int count = window_.fileCount();
        for (int i = 1; i <= count; ++i) paths.append(window_.fileAt(i));
        services_.engine.expect(paths, slide);
    } catch (...) {
    }
}

}  // namespace slidevane
