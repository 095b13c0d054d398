#pragma once

#include "export/image_format.h"
#include "mainwindow/problem_timing.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace slidevane {

class Prompts;
class Settings;

// The image resolution, chosen from a context menu of the save options' frame and selector,
// so that no control of the window has to move for it: 96 (screen), 150, 200, 300 dpi, or
// "Other..." (72 to 600, asked in an input box). The choice is stored under "Resolution" at
// once. Instead of a resolution, "Width in pixels..." asks for a width (the height follows each
// deck's page), stored under "PixelWidth"; choosing a resolution again clears it. Below them,
// the kind of image file ("JPEG (.jpg)", "PNG (.png)"), stored under "Format"
// at once the same way. The tooltips of both controls say the menu is there and what is chosen.
// While a job runs, the menu also offers "Stop".
class ResolutionChoice : public QObject {
  public:
    ResolutionChoice(Settings& settings, Prompts& prompts, QWidget* frame, QWidget* selector);

    // The menu as it would open now, the current resolution checked.
    std::unique_ptr<QMenu> menu();
    // Stores `dotsPerInch` and updates the tooltips.
    void choose(int dotsPerInch);
    // Stores the kind of image file and updates the tooltips.
    void chooseFormat(ImageKind kind);
    // "Other...": asks for a resolution; Cancel and texts that name none change nothing.
    void chooseOther();
    // "Width in pixels...": asks for a width; Cancel and texts that name none change nothing.
    void chooseWidth();
    void updateToolTips();
    // Stores when a window job shows its problems.
    void chooseProblemTiming(ProblemTiming timing);
    // While `jobRunning` says so, the menu ends with "Stop", which calls `stop`.
    void offerStop(std::function<bool()> jobRunning, std::function<void()> stop);

  private:
    void openMenu(QWidget* on, const QPoint& at);
    // "Show problems: as they happen" and "... in one list at the end", the stored one checked.
    void addProblemTiming(QMenu& menu);

    Settings& settings_;
    Prompts& prompts_;
    QWidget* frame_;
    QWidget* selector_;
    std::function<bool()> jobRunning_;
    std::function<void()> stop_;
};

inline const QString kOtherResolution = QStringLiteral("Other...");
inline const QString kWidthInPixels = QStringLiteral("Width in pixels...");
inline const QString kStopJob = QStringLiteral("Stop");

}  // namespace slidevane
