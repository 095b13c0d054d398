// Joins slide JPEGs through CombineImages and through ImageMagick's convert -append/+append
// over the same files and prints wall time and peak memory of each, side by side.
//
//   join_vs_imagemagick [--slides N] [--size WxH] [--runs R] [--keep FOLDER] [--no-300dpi]
//
// Every join runs in a child process of its own, so that its peak resident memory is its own.
// After the joins of --size come those of slides at 300 dpi (16:9, 3000 x 1688): 60 of them top
// to bottom, which no JPEG can hold and must be refused in words with the slides kept, and 25,
// which must join, with the peak memory checked against three slide pictures.
// The last line is "ratio: R", Slidevane's wall time over ImageMagick's over every join both
// made (medians of R runs).
#include "common/failure.h"
#include "common/prompts.h"
#include "export/combine_images.h"
#include "export/jpeg_writer.h"
#include "export/picture_box.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace slidevane;

namespace {

// Reports go to stderr; a join that reports anything has failed.
class ConsolePrompts : public Prompts {
  public:
    Answer message(const QString& text, Buttons, Icon, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace('\r', '\n')));
        ++reports;
        return Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return QString();
    }
    void showModal(QDialog&) override {}
    int reports = 0;
};

// The child: one join through the program's own code.
int joinChild(const QString& outFile, const QString& direction, const QStringList& names) {
    ConsolePrompts prompts;
    LocalFileSystem fs;
    QtEventLoop events;
    PictureBox canvas;
    CombineImages(prompts, fs, events, canvas, outFile, direction == "ttb", names, ImageFormat());
    return prompts.reports == 0 ? 0 : 1;
}

// A slide with what slides have: a gradient, shapes, text; different for every seed.
QImage makeSlide(QSize size, int seed) {
    QRandomGenerator random(static_cast<quint32>(seed) * 7919u + 17u);
    QImage slide(size, QImage::Format_RGB32);
    QPainter p(&slide);
    QLinearGradient background(0, 0, size.width(), size.height());
    background.setColorAt(0, QColor::fromHsv(random.bounded(360), 40, 250));
    background.setColorAt(1, QColor::fromHsv(random.bounded(360), 90, 200));
    p.fillRect(slide.rect(), background);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), 180, 220));
        p.setPen(Qt::NoPen);
        const QRect r(random.bounded(size.width() - 200), random.bounded(size.height() - 150),
                      80 + random.bounded(300), 60 + random.bounded(200));
        if (i % 2)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
    p.setPen(Qt::black);
    QFont title("DejaVu Sans", 40, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(60, 30, size.width() - 120, 90), Qt::AlignLeft,
               QStringLiteral("Quarterly figures, part %1").arg(seed + 1));
    p.setFont(QFont("DejaVu Sans", 22));
    for (int line = 0; line < 6; ++line)
        p.drawText(80, 180 + line * 70,
                   QStringLiteral("\u2022 Point %1.%2: revenue %3, margin %4 %")
                       .arg(seed + 1)
                       .arg(line + 1)
                       .arg(random.bounded(100000))
                       .arg(random.bounded(100)));
    return slide;
}

struct Measure {
    double wall = 0;     // seconds
    double cpu = 0;      // user + system seconds
    double peakMiB = 0;  // largest resident set
    int status = 0;
};

Measure run(const std::vector<std::string>& argv, const char* magickPath) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (magickPath) setenv("MAGICK_CONFIGURE_PATH", magickPath, 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measure m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.peakMiB = double(usage.ru_maxrss) / 1024.0;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ImageMagick's packaged policy refuses images over 16,000 pixels a side and caps memory at
// 256 MiB; a joined deck is far beyond that, so the benchmark gives it room of its own.
void writeMagickPolicy(const QString& folder) {
    QFile policy(folder + "/policy.xml");
    if (!policy.open(QIODevice::WriteOnly)) return;
    policy.write(R"(<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="area" value="8GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
)");
}

struct Side {
    double wall = 0, cpu = 0, peakMiB = 0;
    bool failed = false;
    QSize result;
};

// Joins `names` R times with one program; the slide files are copied first for the program,
// whose join deletes them.
Side joinWith(bool magick, const QString& root, const QString& direction, const QString& tag,
              const QStringList& names, int runs, const std::string& self) {
    std::vector<double> walls, cpus, peaks;
    Side side;
    for (int r = 0; r < runs; ++r) {
        const QString out =
            root + "/" + tag + direction + (magick ? "_magick.jpg" : "_slidevane.jpg");
        QFile::remove(out);
        std::vector<std::string> command;
        if (magick) {
            command = {"convert"};
            for (const QString& f : names) command.push_back(f.toStdString());
            // The same JPEG settings as the program's writer at quality 100: colour at full
            // resolution.
            for (const char* a : {direction == "ttb" ? "-append" : "+append", "-quality", "100",
                                  "-sampling-factor", "1x1,1x1,1x1"})
                command.push_back(a);
            command.push_back(out.toStdString());
        } else {
            const QString copies = root + "/copies";
            QDir(copies).removeRecursively();
            QDir().mkpath(copies);
            command = {self, "--join-child", out.toStdString(), direction.toStdString()};
            for (const QString& f : names) {
                const QString copy = copies + "/" + QFileInfo(f).fileName();
                QFile::copy(f, copy);
                command.push_back(copy.toStdString());
            }
        }
        const Measure m = run(command, magick ? qPrintable(root + "/magick") : nullptr);
        if (m.status != 0) side.failed = true;
        walls.push_back(m.wall);
        cpus.push_back(m.cpu);
        peaks.push_back(m.peakMiB);
        side.result = QImageReader(out).size();
    }
    side.wall = median(walls);
    side.cpu = median(cpus);
    side.peakMiB = *std::max_element(peaks.begin(), peaks.end());
    return side;
}

void printSide(const char* label, bool magick, const Side& side, const char* note = "") {
    std::printf("%-15s %-12s %9.3f %9.3f %10.1f  %d x %d%s\n", label,
                magick ? "imagemagick" : "slidevane", side.wall, side.cpu, side.peakMiB,
                side.result.width(), side.result.height(), note);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--join-child")
        return joinChild(args.value(1), args.value(2), args.mid(3));

    int slides = 60, runs = 3;
    bool dpi300 = true;
    double limitPeak = 0;
    QSize size(1280, 720);
    QString keep;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--slides")
            slides = args.value(++i).toInt();
        else if (args[i] == "--runs")
            runs = std::max(1, args.value(++i).toInt());
        else if (args[i] == "--no-300dpi")
            dpi300 = false;
        else if (args[i] == "--keep")
            keep = args.value(++i);
        else if (args[i] == "--size") {
            const QStringList wh = args.value(++i).split('x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else {
            std::fprintf(stderr,
                         "usage: join_vs_imagemagick [--slides N] [--size WxH] [--runs R] [--keep "
                         "FOLDER] [--no-300dpi]\n");
            return 2;
        }
    }

    QTemporaryDir work;
    const QString root = keep.isEmpty() ? work.path() : keep;
    QDir().mkpath(root + "/slides");
    QDir().mkpath(root + "/magick");
    writeMagickPolicy(root + "/magick");
    QStringList originals;
    for (int k = 1; k <= slides; ++k) {
        originals << root + QStringLiteral("/slides/deck_Slide%1.jpg").arg(k);
        SavePictureAsJpg(makeSlide(size, k), originals.last(), 100);
    }
    qint64 slideBytes = 0;
    for (const QString& f : originals) slideBytes += QFileInfo(f).size();

    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::printf(
        "join of %d slide JPEGs of %d x %d (quality 100, %.1f MiB on disk), %d run(s) each\n",
        slides, size.width(), size.height(), double(slideBytes) / 1048576.0, runs);
    std::printf("%-15s %-12s %9s %9s %10s  %s\n", "direction", "program", "wall s", "cpu s",
                "peak MiB", "result");

    double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
    bool failed = false;
    QStringList notes;
    for (const QString& direction : {QStringLiteral("ttb"), QStringLiteral("ltr")}) {
        const char* label = direction == "ttb" ? "top-to-bottom" : "left-to-right";
        // A JPEG side ends at 65,500 pixels: a longer join cannot be written by either program,
        // so a direction that would pass it joins as many slides as fit.
        const int side = direction == "ttb" ? size.height() : size.width();
        const int strip = direction == "ttb" ? 3 : 0;
        const int fit = std::min<int>(slides, (65500 - strip) / side);
        const QStringList names = originals.mid(0, fit);
        if (fit < slides)
            notes << QStringLiteral(
                         "%1 joins %2 slides: %3 x %4 = %5 pixels is beyond JPEG's "
                         "65,500")
                         .arg(label)
                         .arg(fit)
                         .arg(slides)
                         .arg(side)
                         .arg(qint64(slides) * side);
        for (const bool magick : {false, true}) {
            const Side side = joinWith(magick, root, direction, QString(), names, runs, self);
            failed = failed || side.failed;
            (magick ? theirs : ours) += side.wall;
            (magick ? theirsCpu : oursCpu) += side.cpu;
            printSide(label, magick, side);
        }
    }
    for (const QString& note : notes) std::printf("note: %s\n", qPrintable(note));
    const double canvasMiB = double(size.width()) * size.height() * slides * 4 / 1048576.0;
    std::printf("canvas of %d slides (RGB32): %.1f MiB; one slide picture: %.1f MiB\n", slides,
                canvasMiB, double(size.width()) * size.height() * 4 / 1048576.0);

    if (dpi300) {
        // Slides of 10 x 5.625 inches at 300 dpi, top to bottom.
        const QSize wide(3000, 1688);
        const double pictureMiB = double(wide.width()) * wide.height() * 4 / 1048576.0;
        QDir().mkpath(root + "/slides300");
        QStringList big;
        for (int k = 1; k <= 60; ++k) {
            big << root + QStringLiteral("/slides300/wide_Slide%1.jpg").arg(k);
            SavePictureAsJpg(makeSlide(wide, k), big.last(), 100);
        }
        std::printf("\n300 dpi: slide JPEGs of %d x %d (one picture %.1f MiB), top to bottom\n",
                    wide.width(), wide.height(), pictureMiB);
        std::printf("%-15s %-12s %9s %9s %10s  %s\n", "slides", "program", "wall s", "cpu s",
                    "peak MiB", "result");

        // 60 slides: 101,283 pixels high. The program must refuse before writing anything and
        // keep the slides; ImageMagick builds the whole picture and then fails to write it.
        for (const bool magick : {false, true}) {
            const Side side = joinWith(magick, root, "ttb", "limit60_", big, 1, self);
            const bool kept =
                magick || QDir(root + "/copies").entryList(QDir::Files).size() == big.size();
            const bool refused = side.failed && !side.result.isValid() && kept;
            printSide("60 (too high)", magick, side,
                      magick    ? (side.failed ? "  failed writing it" : "  wrote it")
                      : refused ? "  refused: beyond JPEG's 65,500, slides kept"
                                : "  NOT refused");
            if (!magick && !refused) failed = true;
            if (!magick) limitPeak = side.peakMiB;
        }
        const Side ours25 = joinWith(false, root, "ttb", "dpi300_", big.mid(0, 25), runs, self);
        const Side theirs25 = joinWith(true, root, "ttb", "dpi300_", big.mid(0, 25), runs, self);
        printSide("25", false, ours25);
        printSide("25", true, theirs25);
        failed = failed || ours25.failed || ours25.result != QSize(3000, 25 * 1688 + 3);
        ours += ours25.wall;
        theirs += theirs25.wall;
        oursCpu += ours25.cpu;
        theirsCpu += theirs25.cpu;
        const double most = std::max(ours25.peakMiB, limitPeak);
        std::printf(
            "peak memory of the program at 300 dpi: %.1f MiB = %.2f slide pictures "
            "(at most 3: %s)\n",
            most, most / pictureMiB, most <= 3 * pictureMiB ? "yes" : "NO");
        std::printf("300 dpi ratio (25 slides): %.3f\n",
                    theirs25.wall > 0 ? ours25.wall / theirs25.wall : 0.0);
        if (most > 3 * pictureMiB) failed = true;
    }

    if (failed) std::printf("a join failed or a check did not hold; see the messages above\n");
    // Wall time counts on a quiet machine; processor time tells the same on a busy one.
    std::printf("cpu ratio: %.3f\n", theirsCpu > 0 ? oursCpu / theirsCpu : 0.0);
    std::printf("ratio: %.3f\n", theirs > 0 ? ours / theirs : 0.0);
    return failed ? 1 : 0;
}
