#include "mainwindow/form1.h"
#include "mainwindow/inert_skin.h"
#include "mainwindow/start_up.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/office_loader.h"
#include "platform/program_icon.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/termination_signals.h"
#include "platform/widget_prompts.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(slidevane::kProductName);
    // Boxes shown before the window's start-up sets it already carry the application title.
    slidevane::SetApplicationTitle();
    QApplication::setWindowIcon(slidevane::ProgramIcon());
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));

    slidevane::PrivateClipboard clipboard;
    slidevane::WidgetPrompts prompts;
    slidevane::LocalFileSystem fs;
    slidevane::QtEventLoop events;
    slidevane::NativeSettings settings;
    slidevane::WidgetDialogs dialogs;
    slidevane::DesktopShell shell;
    slidevane::InertSkin skin;
    std::unique_ptr<slidevane::PresentationEngine> engine =
        slidevane::LoadOfficeEngine(clipboard, QCoreApplication::applicationDirPath() +
                                                   QLatin1Char('/') + slidevane::kOfficeModuleName);

    // Ended from outside, the program goes as when its window closes: offices first. In place
    // before the office starts, so that no signal can leave its folder behind.
    const slidevane::TerminationSignals termination([&engine](int signal) {
        engine.reset();
        std::_Exit(128 + signal);
    });
    // The office starts while the window comes up and stays ready while it is open.
    engine->prepare();

    // Lives as long as the program: the joined-image layout.
    qint16 imageLayout = 1;

    slidevane::AppServices services{*engine,
                                    clipboard,
                                    prompts,
                                    fs,
                                    events,
                                    settings,
                                    dialogs,
                                    shell,
                                    skin,
                                    [&engine] {
                                        engine.reset();  // the office processes end first
                                        std::_Exit(EXIT_SUCCESS);
                                    },
                                    QCoreApplication::applicationDirPath()};

    slidevane::Form1 window(services, imageLayout);
    window.Form_Load();
    window.show();
    const int status = QApplication::exec();
    engine.reset();
    return status;
}
