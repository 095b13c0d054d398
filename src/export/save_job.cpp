// The save job behind "Start Saving".
#include "common/failure.h"
#include "common/location_tags.h"
#include "common/numeric.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/powerpoint.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "mainwindow/progress_bar.h"
#include "platform/event_loop.h"
#include "platform/prompts.h"

#include <QComboBox>
#include <QLineEdit>

namespace slidevane {

namespace {
// IsSaving holds one of these two values; the guard below treats any value other than kFalse as a
// job already running.
constexpr qint16 kTrue = -1;
constexpr qint16 kFalse = 0;
}  // namespace

// Every statement runs inside Procedure p under its own number, through run, test or value. The
// flag is set first and cleared at the very end. Then come the list and folder checks, any
// question the chosen option needs, and the loop over the files. The window is reset and "Done."
// is shown only when the job itself ran.
void Form1::PushButton2_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton2_Click);
    Prompts& prompts = services_.prompts;

    // Returns before touching IsSaving, so a second click during a job leaves the running job's
    // flag set.
    if (p.test(100, [&] { return IsSaving != kFalse; })) return;
    // Set before the checks because every branch below falls through to the reset at the end of
    // the method.
    p.run(102, [&] { IsSaving = kTrue; });
    if (p.test(104, [&] { return fileCount() > 0; })) {
        if (p.test(106, [&] { return FolderExists(services_.fs, Text3->text()) == true; })) {
            if (p.test(108, [&] { return !powerpoint_->PowerPointOpenWarning(); })) {
                p.run(110, [&] { setMousePointer(pointer::Busy); });
                // Reset for every job: the image option dialog may change it, and
                // SaveAllSlidesAsOneImage treats 1 as joining top to bottom.
                p.run(112, [&] { imageLayout_ = 1; });

                QString answer;
                // A case-insensitive substring test, so it matches the option text "Save x slide
                // as one image".
                if (p.test(114, [&] {
                        return Combo1->currentText().contains(QStringLiteral("x slide"),
                                                              Qt::CaseInsensitive);
                    })) {
                    // Asked until the answer is numeric; Cancel answers the empty text.
                    for (;;) {
                        p.run(116, [&] {
                            answer = prompts.input(QStringLiteral("Enter X: "),
                                                   QStringLiteral("Input X"), QString());
                        });
                        // This test and the one two statements below check the same condition. The
                        // loop leaves only through the second one, after a non-numeric answer has
                        // already been rejected.
                        if (p.test(118, [&] { return !IsNumeric(answer); }))
                            p.run(120, [&] {
                                prompts.message(QStringLiteral("Must be a numeric entry."));
                            });
                        if (p.test(122, [&] { return IsNumeric(answer); })) break;
                    }
                } else if (p.test(124, [&] {
                               return Combo1->currentText() == option::AllSlidesAsOne;
                           })) {
                    p.run(126, [&] {
                        if (ShowImageOptionDialog) ShowImageOptionDialog();
                    });
                }

                // The file count is taken once for the loop, and the loop is skipped when it
                // fails. The progress step below reads the count again for each file.
                if (const auto n = p.value<int>(128, [&] { return fileCount(); })) {
                    for (int i = 1; i <= *n; ++i) {
                        QString path;
                        p.run(130, [&] { path = fileAt(i); });
                        p.run(132, [&] {
                            const int count = fileCount();
                            if (count == 0) throw Failure(fail::InvalidProcedureCall);
                            // With i = 3 of 4 files the bar shows 75. If the list shrank during
                            // the job, say i = 5 with 4 files left, the result is 125 and Failure
                            // is raised instead.
                            const double percent = static_cast<double>(i) / count * 100.0;
                            if (percent > 100.0) throw Failure(fail::InvalidPropertyValue);
                            ProgressBar1->setValue(static_cast<int>(percent));
                        });
                        p.run(134, [&] {
                            ProgressBar1->setText(QStringLiteral("Processing: ") +
                                                  FileNameFromPath(path));
                        });
                        // Lets the window repaint and handle input before the file is saved.
                        p.run(136, [&] { services_.events.yield(); });

                        // Read anew for every file: a change during the job applies from the
                        // next file on.
                        const auto selected = [&] { return Combo1->currentText(); };
                        // The options are tested in selector order; a file whose current text
                        // matches none of them is passed over without saving.
                        if (p.test(138, [&] { return selected() == option::EachSlide; })) {
                            p.run(140, [&] { powerpoint_->SaveEachSlideAsImage(path); });
                        } else if (p.test(142,
                                          [&] { return selected() == option::AllSlidesAsOne; })) {
                            p.run(144, [&] { powerpoint_->SaveAllSlidesAsOneImage(path); });
                        } else if (p.test(146, [&] { return selected() == option::FirstSlide; })) {
                            p.run(148, [&] { powerpoint_->SaveXSlideAsImage(path, 1); });
                        } else if (p.test(150, [&] { return selected() == option::SecondSlide; })) {
                            p.run(152, [&] { powerpoint_->SaveXSlideAsImage(path, 2); });
                        } else if (p.test(154, [&] { return selected() == option::XSlide; })) {
                            // The typed answer becomes the slide number here, once per file.
                            p.run(156,
                                  [&] { powerpoint_->SaveXSlideAsImage(path, ToInt16(answer)); });
                        }
                    }
                }
                // Runs after the loop, whether or not the file count could be read.
                p.run(160, [&] { setMousePointer(pointer::Default); });
                p.run(162, [&] { ProgressBar1->setValue(0); });
                p.run(164, [&] { ProgressBar1->setText(QStringLiteral("Progress Bar")); });
                p.run(172, [&] { prompts.message(QStringLiteral("Done.")); });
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
    // Reached on every path past the first guard, so the flag is cleared even when a check stopped
    // the job.
    p.run(178, [&] { IsSaving = kFalse; });
}

}  // namespace slidevane
