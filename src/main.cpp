#include "commandline/command_line.h"
#include "commandline/command_line_job.h"
#include "commandline/console_prompts.h"
#include "commandline/job_manifest.h"
#include "commandline/terminal_status.h"
#include "common/paths.h"
#include "mainwindow/form1.h"
#include "mainwindow/inert_skin.h"
#include "mainwindow/start_up.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/office_loader.h"
#include "platform/private_folder.h"
#include "platform/program_icon.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"
#include "platform/shell.h"
#include "platform/termination_signals.h"
#include "platform/widget_prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

void writeTo(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

bool hasValue(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Only the job's own lines go to standard error; the toolkit's chatter would get in the way of
// scripts reading them.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) writeTo(stderr, message + QLatin1Char('\n'));
}

// The office engine module beside the program.
std::unique_ptr<slidevane::PresentationEngine> loadEngine(slidevane::Clipboard& clipboard,
                                                          int offices) {
    return slidevane::LoadOfficeEngine(
        clipboard,
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + slidevane::kOfficeModuleName,
        offices);
}

// Ended from outside, the program goes as it does at its end: offices first, then what
// `alsoRemove` removes (the program's own temporary folders; it must be safe from any thread).
// When the program's thread is held up in a call into an office, a thread of the signals' own
// kills the offices and removes the folders instead, a second after the signal.
std::unique_ptr<slidevane::TerminationSignals> endOfficesOnSignals(
    std::unique_ptr<slidevane::PresentationEngine>& engine,
    const std::function<void()>& alsoRemove = {}) {
    slidevane::PresentationEngine* const live = engine.get();
    return std::make_unique<slidevane::TerminationSignals>(
        [&engine, alsoRemove](int signal) {
            engine.reset();
            if (alsoRemove) alsoRemove();
            std::_Exit(128 + signal);
        },
        [live, alsoRemove](int signal) {
            // The job's reports of offices killed under it are no news to whoever ended it.
            if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0)
                ::dup2(quiet, STDERR_FILENO);
            if (live) live->abandon();
            if (alsoRemove) alsoRemove();
            std::_Exit(128 + signal);
        });
}

// The program's private folder, made only once the signals are handled (a signal before would
// leave it behind), and removed from whichever thread ends the program.
class PrivateFolderAfterSignals {
  public:
    void make() {
        // What a killed run left in the temporary folder goes before this run makes its own.
        const QString root = slidevane::PrivateFolder::TemporaryRoot();
        slidevane::PrivateFolder::RemoveAbandoned(root);
        folder_.emplace(root);
        made_.store(true);
    }
    void remove() {
        if (made_.load()) folder_->remove();
    }
    QString path() const { return folder_ ? folder_->path() : QString(); }

  private:
    std::optional<slidevane::PrivateFolder> folder_;
    std::atomic<bool> made_{false};
};

// One job from the command line, without a window.
int runCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    // File names are bytes: an argument that is not UTF-8 still names its file.
    for (int i = 1; i < argc; ++i) arguments << slidevane::PathFromBytes(QByteArray(argv[i]));
    const slidevane::CommandLine command = slidevane::ParseCommandLine(arguments);
    switch (command.action) {
        case slidevane::CommandLine::Action::Help:
            writeTo(stdout, slidevane::CommandLineUsage());
            return slidevane::kExitAllSaved;
        case slidevane::CommandLine::Action::Version:
            writeTo(stdout, QStringLiteral("slidevane " SLIDEVANE_VERSION "\n"));
            return slidevane::kExitAllSaved;
        case slidevane::CommandLine::Action::UsageError:
            writeTo(stderr, slidevane::UsageErrorText(command.problem) + QLatin1Char('\n'));
            return slidevane::kExitUsage;
        case slidevane::CommandLine::Action::Run:
            break;
    }
    // Every job needs the temporary folder: the office works in it. Without one the job ends
    // here with one line, before the toolkit starts (which would look for its runtime folder
    // there as well, and complain of it).
    if (const QString problem = slidevane::PrivateFolder::TemporaryRootProblem();
        !problem.isEmpty()) {
        writeTo(stderr, QStringLiteral("slidevane: Cannot start the office: %1.\n").arg(problem));
        return slidevane::kExitFailed;
    }

    // The exports' picture boxes are widgets, never shown: the off-screen platform serves them
    // whatever the environment names, so that no display is needed.
    qInstallMessageHandler(quietMessages);
    int qtArgc = 3;
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(slidevane::kProductName);
    QApplication::setOrganizationName(slidevane::settings_key::kOrganization);

    slidevane::PrivateClipboard clipboard;
    // On a terminal every line goes past the progress line, which is drawn again below it.
    QElapsedTimer clock;
    clock.start();
    std::optional<slidevane::TerminalStatus> terminal;
    if (::isatty(STDERR_FILENO) == 1)
        terminal.emplace(
            [](const QByteArray& bytes) {
                std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
                std::fflush(stderr);
            },
            [] {
                winsize size{};
                return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? int(size.ws_col) : 0;
            },
            [&clock] { return clock.elapsed(); });
    const auto writeLine = [&terminal](const QString& line) {
        if (terminal)
            terminal->writeLine(line);
        else
            writeTo(stderr, line + QLatin1Char('\n'));
    };
    slidevane::ConsolePrompts prompts(writeLine);
    slidevane::LocalFileSystem fs;
    slidevane::QtEventLoop events;
    // What a killed run left in the temporary folder goes before this run makes its own.
    std::unique_ptr<slidevane::PresentationEngine> engine =
        loadEngine(clipboard, command.job.offices);
    PrivateFolderAfterSignals scratch;
    // Ended from outside, the job still leaves the manifest of the decks it has done.
    std::unique_ptr<slidevane::JobManifest> manifest;
    if (!command.job.manifest.isEmpty())
        manifest = std::make_unique<slidevane::JobManifest>(command.job.manifest);
    auto termination = endOfficesOnSignals(engine, [&scratch, &manifest] {
        if (manifest) manifest->writeStopped();
        scratch.remove();
    });
    scratch.make();

    slidevane::CommandLineServices services{
        {*engine, clipboard, prompts, fs, events, scratch.path()},
        prompts,
        writeLine,
        terminal ? &*terminal : nullptr};
    services.manifest = manifest.get();
    int status = slidevane::RunCommandLineJob(services, command.job);
    if (manifest) status = manifest->finish(status, writeLine);
    // The signals' own thread must not reach for an engine that is going.
    termination.reset();
    engine.reset();  // the office processes end first
    return status;
}

// "Open With": `slidevane --add FILES...` opens the window with the files in its list. The
// names are taken before the toolkit sees the arguments, so that none is read as its option.
const char* const kAddOption = "--add";

QStringList filesToAdd(int argc, char* argv[]) {
    QStringList paths;
    for (int i = 2; i < argc; ++i) {
        const QString path = slidevane::PathFromBytes(QByteArray(argv[i]));
        paths << (QDir::isRelativePath(path)
                      ? QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path)
                      : path);
    }
    return paths;
}

}  // namespace

int main(int argc, char* argv[]) {
    // With arguments, one job and no window; without, or with --add, the window.
    const bool adding = argc > 1 && std::strcmp(argv[1], kAddOption) == 0;
    if (argc > 1 && !adding) return runCommandLine(argc, argv);
    // Without a display Qt would abort with its own words; over ssh or in cron the command line
    // is what was wanted.
    if (!hasValue("DISPLAY") && !hasValue("WAYLAND_DISPLAY") && !hasValue("QT_QPA_PLATFORM")) {
        writeTo(stderr, QStringLiteral(
                            "slidevane: no display: run slidevane --help for the command line\n"));
        return slidevane::kExitUsage;
    }
    const QStringList added = adding ? filesToAdd(argc, argv) : QStringList();
    if (adding) argc = 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(slidevane::kProductName);
    // The desktop entry's name: launchers group the window under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("slidevane"));
    // Boxes shown before the window's start-up sets it already carry the application title.
    slidevane::SetApplicationTitle();
    QApplication::setWindowIcon(slidevane::ProgramIcon());
    QApplication::setOrganizationName(slidevane::settings_key::kOrganization);

    slidevane::PrivateClipboard clipboard;
    slidevane::WidgetPrompts prompts;
    slidevane::LocalFileSystem fs;
    slidevane::QtEventLoop events;
    slidevane::NativeSettings settings;
    slidevane::WidgetDialogs dialogs;
    slidevane::DesktopShell shell;
    slidevane::InertSkin skin;
    // How many offices work at once; anything but a number from 1 up leaves it to the machine.
    const int offices =
        std::max(0, settings.ReadSetting(slidevane::settings_key::kOffices, QString()).toInt());
    std::unique_ptr<slidevane::PresentationEngine> engine = loadEngine(clipboard, offices);
    PrivateFolderAfterSignals scratch;
    // In place before the office starts and the private folder is made, so that no signal can
    // leave a folder behind.
    auto termination = endOfficesOnSignals(engine, [&scratch] { scratch.remove(); });
    scratch.make();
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
                                    [&engine, &scratch] {
                                        engine.reset();  // the office processes end first
                                        scratch.remove();
                                        std::_Exit(EXIT_SUCCESS);
                                    },
                                    QCoreApplication::applicationDirPath(),
                                    scratch.path()};

    slidevane::Form1 window(services, imageLayout);
    window.Form_Load();
    window.fileList().addDropped(added);
    window.show();
    const int status = QApplication::exec();
    termination.reset();
    engine.reset();
    return status;
}
