/*
 * Checks the presentation application before work begins. CheckPowerPointInstalled asks the engine
 * to probe in the background and quits after a message when no instance could be created.
 * IsPowerPointRunning attaches to a running instance and compares its name, and
 * PowerPointOpenWarning builds on it to ask the user whether to go on.
 */
#include "common/failure.h"
#include "common/prompts.h"
#include "export/powerpoint.h"
#include "platform/presentation_application.h"

namespace slidevane {

namespace {
const QString kNotInstalled = QStringLiteral(
    "PowerPoint is not installed on this computer. You need to have it installed to use this "
    "software without error.");
const QString kMayBeOpen =
    QStringLiteral("PowerPoint may be open. It is recommended that you close PowerPoint first.") +
    QStringLiteral("\r") +
    QStringLiteral("Use Ctrl+Alt+Del > Task Manager > POWERPNT.EXE if necessary.") +
    QStringLiteral("\r\n\r\n") + QStringLiteral("Would you like to proceed anyway?");
}  // namespace

void CheckPowerPointInstalled(PresentationEngine& engine, Prompts& prompts,
                              const std::function<void()>& quit) {
    // The answer may come once the window shows, while the application starts in the
    // background.
    engine.probe([&prompts, quit](bool created) {
        // A created instance means the application is present, so neither the message nor quit
        // runs.
        if (created) return;
        SkipSilently([&] { prompts.message(kNotInstalled); });
        quit();
    });
}

bool Powerpoint::IsPowerPointRunning() {
    bool running = false;
    SkipSilently([&] {
        const std::unique_ptr<PresentationApplication> attached = services_.engine.attachRunning();
        // Only an attached instance whose name equals kGenuineName counts as running; no
        // attachment leaves false.
        running = attached && attached->name() == kGenuineName;
    });
    return running;
}

bool Powerpoint::PowerPointOpenWarning() {
    if (!IsPowerPointRunning()) return false;
    // True means stop: any answer other than Yes. A machine with nothing running never shows the
    // prompt.
    return services_.prompts.message(kMayBeOpen, Prompts::Buttons::YesNo) != Prompts::Answer::Yes;
}

}  // namespace slidevane
