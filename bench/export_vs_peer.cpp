// Times the program's per-slide export (SaveEachSlideAsImage, one instance per deck) over the
// decks of a folder, then the peer pipeline over the same decks: one office run converting all
// of them to PDF, then pdftoppm writing one JPEG per page at 96 dpi. The peer's office has a
// profile of its own that exists before its timing starts, as the program's kept one does; the
// peak memory of each side (the program with its offices, the peer's office and pdftoppm) is
// sampled beside its time.
//
// With --resolution DPI both sides draw the slides at DPI instead of 96. With --format png the
// program writes PNG (the peer stays JPEG); the bytes each side wrote are printed.
//
// With --cli the program's side is the program itself run from the command line over the
// same decks (slidevane --each DECKS... --output DIR, its settings store empty), once untimed
// first so that its kept office profile exists, as the peer's does.

#include "common/prompts.h"
#include "export/image_format.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/office/office_engine.h"
#include "platform/office_loader.h"
#include "platform/slide_size.h"

#include "peak_memory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

using slidevane::Prompts;

// Answers every box and counts the failure reports.
class CountingPrompts : public Prompts {
  public:
    Answer message(const QString& text, Buttons buttons, Icon, const QString& title) override {
        if (title == QLatin1String("Application Error")) {
            ++failures;
            lastFailure = text;
        }
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&,
                                 const QString& defaultText) override {
        return defaultText;
    }
    void showModal(QDialog&) override {}

    int failures = 0;
    QString lastFailure;
};

struct Deck {
    QString path;
    QString base;
    int slides = 0;
};

int countFiles(const QString& folder, const QString& pattern) {
    return static_cast<int>(QDir(folder).entryList({pattern}, QDir::Files).size());
}

double seconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// Slide counts, read before anything is timed.
void countSlides(QList<Deck>& decks) {
    slidevane::PrivateClipboard clipboard;
    slidevane::OfficeEngine engine(clipboard);
    for (Deck& deck : decks) {
        try {
            auto app = engine.createInstance();
            auto presentation = app->open(deck.path, true, false, false);
            deck.slides = presentation->slideCount();
            presentation->close();
            app->quit();
        } catch (const std::exception&) {
            deck.slides = 0;
        }
    }
}

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    double processorSeconds = 0;  // the program's with its offices'
};

// What the program's side writes: --format.
slidevane::ImageFormat gFormat;

// The bytes of the files of `folder` matching `pattern`.
qint64 bytesOf(const QString& folder, const QString& pattern) {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({pattern}, QDir::Files))
        bytes += file.size();
    return bytes;
}

Run runSlidevane(const QList<Deck>& decks, const QString& output, int offices, double dots) {
    slidevane::PrivateClipboard clipboard;
    CountingPrompts prompts;
    slidevane::LocalFileSystem fs;
    slidevane::QtEventLoop events;
    slidevane::PictureBox creator;
    slidevane::PictureBox canvas;
    creator.setAutoSize(true);
    const qint16 imageLayout = 1;
    const QString folder = output + QLatin1Char('/');

    PeakMemory memory(true);
    QElapsedTimer total;
    total.start();
    // The engine module as the program loads it (it sits in the build folder above this one),
    // or with a given number of offices.
    std::unique_ptr<slidevane::PresentationEngine> engine;
    if (offices > 0) {
        slidevane::OfficeSettings settings;
        settings.offices = offices;
        settings.sandbox = qgetenv("SLIDEVANE_OFFICE_SANDBOX") != "off";
        engine = std::make_unique<slidevane::OfficeEngine>(clipboard, settings);
    } else {
        engine = slidevane::LoadOfficeEngine(clipboard, QCoreApplication::applicationDirPath() +
                                                            QStringLiteral("/../") +
                                                            slidevane::kOfficeModuleName);
    }
    engine->setSlideSize(slidevane::SlideSize::AtResolution(dots));
    slidevane::Powerpoint powerpoint(
        {*engine, clipboard, prompts, fs, events}, [&folder] { return folder; }, creator, canvas,
        imageLayout);
    powerpoint.beginJob(gFormat);
    // What the save job tells the engine before its first file.
    QStringList paths;
    for (const Deck& deck : decks) paths << deck.path;
    engine->expect(paths, 0);
    for (const Deck& deck : decks) {
        QElapsedTimer timer;
        timer.start();
        const int failuresBefore = prompts.failures;
        powerpoint.SaveEachSlideAsImage(deck.path);
        const int images =
            countFiles(output, deck.base + QStringLiteral("_Slide*") + gFormat.extension());
        std::printf("slidevane  %-28s slides %4d  images %4d  failures %3d  %7.2f s\n",
                    qPrintable(deck.base), deck.slides, images, prompts.failures - failuresBefore,
                    seconds(timer));
    }
    engine.reset();  // the office ends inside the measured time
    const double elapsed = seconds(total);
    const double peak = memory.stop();
    if (!prompts.lastFailure.isEmpty())
        std::printf("slidevane  last failure: %s\n", qPrintable(prompts.lastFailure.simplified()));
    return {elapsed, peak, memory.processorSeconds()};
}

Run runCommandLine(const QList<Deck>& decks, const QString& output, double dots) {
    // The program beside the benchmark's build folder, with a settings store of its own.
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../slidevane");
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const auto job = [&](const QStringList& paths, const QString& folder) {
        QProcess slidevane;
        slidevane.setProcessEnvironment(env);
        slidevane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        slidevane.start(program,
                        QStringList{QStringLiteral("--each"), QStringLiteral("--resolution"),
                                    QString::number(dots), QStringLiteral("--output"), folder,
                                    QStringLiteral("--")}
                            << paths);
        slidevane.waitForFinished(-1);
        return slidevane.exitStatus() == QProcess::NormalExit ? slidevane.exitCode() : -1;
    };
    {
        QTemporaryDir warmUp;
        job({decks.first().path}, warmUp.path());
    }

    PeakMemory memory(false);
    QElapsedTimer total;
    total.start();
    QStringList paths;
    for (const Deck& deck : decks) paths << deck.path;
    const int status = job(paths, output);
    const double elapsed = seconds(total);
    const double peak = memory.stop();
    for (const Deck& deck : decks)
        std::printf("slidevane  %-28s slides %4d  images %4d\n", qPrintable(deck.base), deck.slides,
                    countFiles(output, deck.base + QStringLiteral("_Slide*.jpg")));
    std::printf("slidevane  command line: %.2f s (exit status %d)\n", elapsed, status);
    return {elapsed, peak, memory.processorSeconds()};
}

// One office run converting `decks` to PDF into `folder`; its exit code.
int convertToPdf(const QString& profile, const QStringList& decks, const QString& folder) {
    const QString program = slidevane::FindOfficeProgram();
    const QString soffice = QFileInfo(program).absolutePath() + QStringLiteral("/soffice");
    QStringList arguments{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("pdf"),
                          QStringLiteral("--outdir"),
                          folder};
    arguments << decks;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(soffice, arguments);
    office.waitForFinished(-1);
    return office.exitCode();
}

Run runPeer(const QList<Deck>& decks, const QString& output, double dots) {
    QTemporaryDir profile;
    const QString pdfs = output + QStringLiteral("/pdf");
    QDir().mkpath(pdfs);
    // The office makes its profile on its first run, which a user's office has long done: that
    // first run (one deck) is not timed.
    {
        QTemporaryDir warmUp;
        convertToPdf(profile.path(), {decks.first().path}, warmUp.path());
    }

    PeakMemory memory(false);
    QElapsedTimer total;
    total.start();
    QStringList paths;
    for (const Deck& deck : decks) paths << deck.path;
    const int exitCode = convertToPdf(profile.path(), paths, pdfs);
    const double conversion = seconds(total);
    std::printf("peer       PDF conversion of all decks: %.2f s (exit code %d)\n", conversion,
                exitCode);

    for (const Deck& deck : decks) {
        QElapsedTimer timer;
        timer.start();
        const QString pdf = QDir(pdfs).filePath(deck.base + QStringLiteral(".pdf"));
        QProcess poppler;
        poppler.start(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-jpeg"), QStringLiteral("-jpegopt"), QStringLiteral("quality=100"),
             QStringLiteral("-r"), QString::number(dots), pdf, QDir(output).filePath(deck.base)});
        poppler.waitForFinished(-1);
        const bool failed = poppler.exitStatus() != QProcess::NormalExit || poppler.exitCode() != 0;
        const int images = countFiles(output, deck.base + QStringLiteral("-*.jpg"));
        std::printf("peer       %-28s slides %4d  images %4d  failures %3d  %7.2f s (pdftoppm)\n",
                    qPrintable(deck.base), deck.slides, images, failed ? 1 : 0, seconds(timer));
    }
    const double elapsed = seconds(total);
    const double peak = memory.stop();
    return {elapsed, peak, memory.processorSeconds()};
}

// The program's side with its office sandboxed and unsandboxed, in turns (so that a machine
// that slows down or speeds up during the run weighs on both alike).
int sandboxCost(const QList<Deck>& decks, const QString& root, int rounds, int offices,
                double dots) {
    double with = 0;
    double without = 0;
    double cpuWith = 0;
    double cpuWithout = 0;
    // Round 0 warms the disk caches and the kept profiles of both and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (const bool sandboxed : {round % 2 == 0, round % 2 != 0}) {
            const QString output = root + QStringLiteral("/round");
            QDir(output).removeRecursively();
            QDir().mkpath(output);
            if (sandboxed)
                qunsetenv("SLIDEVANE_OFFICE_SANDBOX");
            else
                qputenv("SLIDEVANE_OFFICE_SANDBOX", "off");
            const Run run = runSlidevane(decks, output, offices, dots);
            const double cpu = run.processorSeconds;
            std::printf("round %d%s, office %s: %.2f s, processor %.2f s, peak %.0f MiB\n", round,
                        round == 0 ? " (warm-up)" : "", sandboxed ? "sandboxed" : "unsandboxed",
                        run.seconds, cpu, run.peakMiB);
            if (round > 0) {
                (sandboxed ? with : without) += run.seconds;
                (sandboxed ? cpuWith : cpuWithout) += cpu;
            }
        }
    }
    qunsetenv("SLIDEVANE_OFFICE_SANDBOX");
    std::printf("sandboxed: %.2f s in %d runs, processor %.2f s\n", with, rounds, cpuWith);
    std::printf("unsandboxed: %.2f s in %d runs, processor %.2f s\n", without, rounds, cpuWithout);
    // Processor time counts what the work costs, less swayed by whatever else the machine does.
    std::printf("processor ratio: %.3f\n", cpuWith / cpuWithout);
    std::printf("ratio: %.3f\n", with / without);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString keep;
    // --job-only: the program's side alone, for bench/office-overhead.
    const bool jobOnly = arguments.removeAll(QStringLiteral("--job-only")) > 0;
    // --sandbox-cost: the program's side only, with and without the office's sandbox.
    const bool sandboxOnly = arguments.removeAll(QStringLiteral("--sandbox-cost")) > 0;
    // --offices N: the engine with N offices instead of as many as the machine takes.
    int offices = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--offices"));
        at >= 0 && at + 1 < arguments.size()) {
        offices = arguments[at + 1].toInt();
        arguments.remove(at, 2);
    }
    // --resolution DPI: slides drawn at DPI (72 to 600) instead of 96.
    double dots = 96.0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--resolution"));
        at >= 0 && at + 1 < arguments.size()) {
        dots = arguments[at + 1].toDouble();
        arguments.remove(at, 2);
    }
    // --format png: the program's images are PNG.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--format"));
        at >= 0 && at + 1 < arguments.size()) {
        if (const auto kind = slidevane::ImageFormat::KindNamed(arguments[at + 1]))
            gFormat = slidevane::ImageFormat(*kind);
        arguments.remove(at, 2);
    }
    const bool commandLine = arguments.removeAll(QStringLiteral("--cli")) > 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--keep"));
        at >= 0 && at + 1 < arguments.size()) {
        keep = arguments[at + 1];
        arguments.remove(at, 2);
    }
    if (arguments.size() != 1 || !QFileInfo(arguments[0]).isDir() || dots < 72 || dots > 600) {
        std::fprintf(
            stderr,
            "usage: export-vs-peer FOLDER [--keep OUTPUT_FOLDER] [--job-only | "
            "--sandbox-cost] [--offices N] [--resolution DPI] [--format jpeg|png] [--cli]\n");
        return 2;
    }
    const QDir input(arguments[0]);
    QList<Deck> decks;
    const QStringList names = input.entryList(
        {QStringLiteral("*.pptx"), QStringLiteral("*.ppt"), QStringLiteral("*.odp")}, QDir::Files,
        QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        decks.append({input.absoluteFilePath(name), QFileInfo(name).completeBaseName(), 0});
    if (decks.isEmpty()) {
        std::fprintf(stderr, "export-vs-peer: no decks (*.pptx, *.ppt, *.odp) in %s\n",
                     qPrintable(input.path()));
        return 2;
    }

    QTemporaryDir scratch;
    const QString root = keep.isEmpty() ? scratch.path() : QDir(keep).absolutePath();
    const QString ours = root + QStringLiteral("/slidevane");
    const QString peers = root + QStringLiteral("/peer");
    QDir(ours).removeRecursively();
    QDir(peers).removeRecursively();
    QDir().mkpath(ours);
    QDir().mkpath(peers);

    countSlides(decks);
    int slides = 0;
    for (const Deck& deck : decks) slides += deck.slides;

    if (sandboxOnly) return sandboxCost(decks, root, 6, offices, dots);
    const Run our =
        commandLine ? runCommandLine(decks, ours, dots) : runSlidevane(decks, ours, offices, dots);
    if (jobOnly) {
        std::printf("peak memory (sampled): slidevane with its offices %.0f MiB\n", our.peakMiB);
        std::printf(
            "processor time (sampled): slidevane with its offices %.2f s (%.2f cores "
            "busy)\n",
            our.processorSeconds, our.processorSeconds / our.seconds);
        std::printf("slidevane: %lld decks, %d slides, %.2f s, %.1f MB of %s\n",
                    static_cast<long long>(decks.size()), slides, our.seconds,
                    bytesOf(ours, QStringLiteral("*") + gFormat.extension()) / 1e6,
                    qPrintable(gFormat.displayName()));
        return 0;
    }
    const Run peer = runPeer(decks, peers, dots);
    const QString ourPattern = QStringLiteral("*") + gFormat.extension();
    const int ourImages = countFiles(ours, ourPattern);
    const int peerImages = countFiles(peers, QStringLiteral("*.jpg"));
    std::printf("images written: slidevane %d (%s), peer %d (JPEG)\n", ourImages,
                qPrintable(gFormat.displayName()), peerImages);
    std::printf("bytes written: slidevane %.1f MB, peer %.1f MB\n", bytesOf(ours, ourPattern) / 1e6,
                bytesOf(peers, QStringLiteral("*.jpg")) / 1e6);
    std::printf("peak memory (sampled): slidevane with its offices %.0f MiB, peer %.0f MiB\n",
                our.peakMiB, peer.peakMiB);
    // Processor time over wall time tells how many cores each side kept busy: on a machine whose
    // cores are all busy, more offices cannot make a side faster.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf(
        "processor time (sampled): slidevane with its offices %.2f s (%.2f of %u cores "
        "busy), peer %.2f s (%.2f of %u)\n",
        our.processorSeconds, our.processorSeconds / our.seconds, cores, peer.processorSeconds,
        peer.processorSeconds / peer.seconds, cores);
    std::printf("slidevane: %lld decks, %d slides, %.2f s\n", static_cast<long long>(decks.size()),
                slides, our.seconds);
    std::printf("peer: %lld decks, %d slides, %.2f s\n", static_cast<long long>(decks.size()),
                slides, peer.seconds);
    std::printf("ratio: %.2f\n", our.seconds / peer.seconds);
    return 0;
}
