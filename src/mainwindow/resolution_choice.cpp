/*
 * Builds the right-click menu for the save options' frame and selector from the stored settings,
 * and writes each choice back at once. The constructor connects both widgets' context-menu signals
 * to openMenu. openMenu builds a fresh menu through menu() on every right-click and runs it, so
 * the check marks follow the settings read at that moment. Each choose method writes one setting
 * through SkipSilently, then refreshes both tooltips from what is stored. The Stop entry appears
 * only after offerStop has supplied its two functions and the job test returns true.
 */
#include "mainwindow/resolution_choice.h"

#include "common/failure.h"
#include "common/prompts.h"
#include "export/image_resolution.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

#include <QMenu>
#include <QWidget>

namespace slidevane {

namespace {

// The screen entry comes first. chooseOther accepts values outside this list, and menu() then
// shows such a value under Other.
constexpr int kOfferedResolutions[] = {kScreenResolution, 150, 200, 300};

QString menuText(int dotsPerInch) {
    return dotsPerInch == kScreenResolution ? QStringLiteral("96 dpi (screen)")
                                            : QStringLiteral("%1 dpi").arg(dotsPerInch);
}

// The stored width in pixels, 0 when a resolution is chosen instead.
int storedWidth(Settings& settings) {
    // If the format cannot be read, the width stays 0, so the resolution entries keep the check.
    int width = 0;
    SkipSilently([&] { width = ReadImageFormat(settings).slideSize().width(); });
    return width;
}

}  // namespace

// Parented to the frame, so this object is deleted with it. The menu opens at the click point of
// whichever widget was clicked.
ResolutionChoice::ResolutionChoice(Settings& settings, Prompts& prompts, QWidget* frame,
                                   QWidget* selector)
    : QObject(frame), settings_(settings), prompts_(prompts), frame_(frame), selector_(selector) {
    for (QWidget* widget : {frame_, selector_}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { openMenu(widget, at); });
    }
}

std::unique_ptr<QMenu> ResolutionChoice::menu() {
    // Unreadable settings fall back to the screen resolution here and to JPEG below, so the menu
    // still opens.
    int current = kScreenResolution;
    SkipSilently([&] { current = ReadResolution(settings_); });
    const int width = storedWidth(settings_);
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Image Resolution"));
    // Records whether the stored resolution is one of the listed four. If it is not and no width
    // is stored, Other gets the check and shows the value: a stored 240 gives "Other (240
    // dpi)...".
    bool offered = false;
    for (const int dots : kOfferedResolutions) {
        QAction* action = menu->addAction(menuText(dots), this, [this, dots] { choose(dots); });
        action->setCheckable(true);
        // A stored width takes the check away from every resolution entry and from Other.
        action->setChecked(width == 0 && dots == current);
        offered = offered || dots == current;
    }
    menu->addSeparator();
    QAction* other = menu->addAction(kOtherResolution, this, [this] { chooseOther(); });
    other->setCheckable(true);
    other->setChecked(width == 0 && !offered);
    if (width == 0 && !offered) other->setText(QStringLiteral("Other (%1 dpi)...").arg(current));
    QAction* inPixels = menu->addAction(kWidthInPixels, this, [this] { chooseWidth(); });
    inPixels->setCheckable(true);
    inPixels->setChecked(width > 0);
    if (width > 0) inPixels->setText(QStringLiteral("Width in pixels (%1)...").arg(width));
    menu->addSeparator();
    ImageKind chosenKind = ImageKind::Jpeg;
    SkipSilently([&] { chosenKind = ReadImageFormat(settings_).kind(); });
    for (const ImageKind kind : ImageFormat::Kinds()) {
        const ImageFormat format(kind);
        QAction* action =
            menu->addAction(QStringLiteral("%1 (%2)").arg(format.displayName(), format.extension()),
                            this, [this, kind] { chooseFormat(kind); });
        action->setCheckable(true);
        action->setChecked(kind == chosenKind);
    }
    addProblemTiming(*menu);
    // jobRunning_ is empty until offerStop is called, and the && stops an empty function from
    // being called.
    if (jobRunning_ && jobRunning_()) {
        menu->addSeparator();
        menu->addAction(kStopJob, this, [this] { stop_(); });
    }
    return menu;
}

void ResolutionChoice::choose(int dotsPerInch) {
    // No report of its own, as for the save option: a refused write must not end the program.
    // A resolution replaces a width chosen before.
    if (storedWidth(settings_) > 0)
        SkipSilently([&] { settings_.WriteSetting(kPixelWidthSetting, QString()); });
    SkipSilently(
        [&] { settings_.WriteSetting(settings_key::kResolution, QString::number(dotsPerInch)); });
    updateToolTips();
}

void ResolutionChoice::chooseFormat(ImageKind kind) {
    // As with choose, a refused write is dropped silently and the tooltip still refreshes from
    // what is stored.
    SkipSilently([&] { settings_.WriteSetting(settings_key::kFormat, ImageFormat(kind).name()); });
    updateToolTips();
}

void ResolutionChoice::chooseOther() {
    int current = kScreenResolution;
    // The current value fills the input box. A cancelled box gives no value, which becomes an
    // empty answer.
    SkipSilently([&] { current = ReadResolution(settings_); });
    const QString answer =
        prompts_
            .input(QStringLiteral("Enter the image resolution in dots per inch (%1 to %2):")
                       .arg(kLowestResolution)
                       .arg(kHighestResolution),
                   QStringLiteral("Image Resolution"), QString::number(current))
            .value_or(QString());
    // Empty or cancelled input returns without a message. Only text that ParseResolution rejects
    // gets the range message.
    if (answer.isEmpty()) return;
    // Goes through choose, so a typed resolution also clears a stored width.
    if (const auto dots = ParseResolution(answer)) {
        choose(*dots);
        return;
    }
    prompts_.message(QStringLiteral("The resolution must be a whole number from %1 to %2.")
                         .arg(kLowestResolution)
                         .arg(kHighestResolution));
}

void ResolutionChoice::addProblemTiming(QMenu& menu) {
    menu.addSeparator();
    const ProblemTiming chosen = ReadProblemTiming(settings_);
    for (const ProblemTiming timing : {ProblemTiming::AsTheyHappen, ProblemTiming::AtTheEnd}) {
        QAction* action = menu.addAction(ProblemTimingText(timing), this,
                                         [this, timing] { chooseProblemTiming(timing); });
        action->setCheckable(true);
        action->setChecked(timing == chosen);
    }
}

void ResolutionChoice::chooseProblemTiming(ProblemTiming timing) {
    // As the other choices: a refused write must not end the program.
    SkipSilently([&] { WriteProblemTiming(settings_, timing); });
}

void ResolutionChoice::chooseWidth() {
    // When reading fails, the default-constructed format supplies the largest size, which bounds
    // both the prompt and the parse.
    ImageFormat format;
    SkipSilently([&] { format = ReadImageFormat(settings_); });
    const int largest = format.largestPixelsAsked();
    // A width of 0 means none is stored, so the box starts empty instead of showing 0.
    const int width = format.slideSize().width();
    const QString answer =
        prompts_
            .input(QStringLiteral("Enter the image width in pixels (1 to %1); the height follows "
                                  "each slide's shape:")
                       .arg(largest),
                   QStringLiteral("Image Width"), width > 0 ? QString::number(width) : QString())
            .value_or(QString());
    if (answer.isEmpty()) return;
    // Only the width is written here. The resolution setting stays, and choose clears the width
    // when a resolution is picked later.
    if (const auto chosen = ParsePixelSide(answer, largest)) {
        SkipSilently([&] { settings_.WriteSetting(kPixelWidthSetting, QString::number(*chosen)); });
        updateToolTips();
        return;
    }
    prompts_.message(
        QStringLiteral("The width must be a whole number of pixels from 1 to %1.").arg(largest));
}

void ResolutionChoice::offerStop(std::function<bool()> jobRunning, std::function<void()> stop) {
    jobRunning_ = std::move(jobRunning);
    stop_ = std::move(stop);
}

void ResolutionChoice::updateToolTips() {
    ImageFormat format;
    SkipSilently([&] { format = ReadImageFormat(settings_); });
    // Reads the format back rather than using the value just chosen, so a write that SkipSilently
    // dropped is not shown as chosen.
    const QString tip =
        QStringLiteral("Right-click to choose the image resolution and format (now %1, %2).")
            .arg(format.slideSize().describe(), format.displayName());
    frame_->setToolTip(tip);
    selector_->setToolTip(tip);
}

void ResolutionChoice::openMenu(QWidget* on, const QPoint& at) {
    // The unique_ptr keeps the menu alive through exec and deletes it afterwards. The chosen
    // entry's lambda runs during exec, before the menu is deleted.
    const std::unique_ptr<QMenu> shown = menu();
    shown->exec(on->mapToGlobal(at));
}

}  // namespace slidevane
