#include "platform/office/office_presentation.h"

#include "common/failure.h"
#include "common/paths.h"
#include "platform/clipboard.h"
#include "platform/office/drawn_slide.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_interaction_handler.h"
#include "platform/office/office_pool.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/office_tunables.h"
#include "platform/office/office_warm_up.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XExporter.hpp>
#include <com/sun/star/document/XFilter.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <rtl/ref.hxx>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The office honours the pixel size, and draws the page with its master objects and fields,
// only for some formats; BMP is not one of them. Of those, TIFF costs it the least time: about
// half of what PNG costs at any compression.
constexpr char kRenderMediaType[] = "image/tiff";
constexpr char kRenderExtension[] = "tif";

css::beans::PropertyValue property(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = ::rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Sequence<css::beans::PropertyValue> properties(
    std::initializer_list<css::beans::PropertyValue> values) {
    return Sequence<css::beans::PropertyValue>(values.begin(),
                                               static_cast<sal_Int32>(values.size()));
}

Failure cannotOpen(int number, const QString& name, const QString& reason) {
    return Failure(number, QStringLiteral("Cannot open \"%1\": %2").arg(name, reason));
}

// A file that could be looked at but not read, by the error `number` of the read.
Failure unreadable(int number, const QString& name) {
    if (number == ENOENT)
        return cannotOpen(fail::FileNotFound, name, QStringLiteral("the file was not found."));
    if (number == EACCES || number == EPERM)
        return cannotOpen(fail::PermissionDenied, name, QStringLiteral("permission denied."));
    return cannotOpen(fail::AutomationError, name,
                      QStringLiteral("the file cannot be read (%1).")
                          .arg(QString::fromLocal8Bit(std::strerror(number))));
}

// `path` made absolute against the working folder, with "." and ".." taken out as the office
// takes them out of a URL: the checks, the sandbox's view and the office look at one path.
QString absolutePath(const QString& path) {
    if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
    char* here = ::getcwd(nullptr, 0);
    const QString folder = here ? PathFromBytes(QByteArray(here)) : QDir::currentPath();
    std::free(here);
    return QDir::cleanPath(folder + QLatin1Char('/') + path);
}

// The file URL of the absolute path `bytes`. Every byte but letters, digits, "-._~" and the
// separators is escaped: blanks, "#" and "%" pass unharmed, a name starting with "-" is only
// ever a file name, and the office takes an escaped byte for that byte even where the bytes
// are not UTF-8, so a name that is not text reaches it as it is.
QString fileUrl(const QByteArray& bytes) {
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

// The extension that tells the office's filter detection what `name` is; empty when there is
// none it could use.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    const bool plain = !extension.isEmpty() && extension.size() <= 8 &&
                       std::all_of(extension.begin(), extension.end(), [](QChar c) {
                           return c.unicode() < 0x80 && c.isLetterOrNumber();
                       });
    return plain ? extension : QString();
}

// Copies what `input` reads to `output`; the error number of what failed, or 0.
int copyBytes(int input, int output) {
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const ssize_t got = ::read(input, buffer.get(), kChunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(output, buffer.get() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return errno;
            done += put;
        }
    }
}

// A read-only copy of the file at `source` in `folder`, under a new name of its own that keeps
// the file's `extension`; its path. Failure, described for the user's file `name`, when the
// file cannot be read or no copy made.
QByteArray copyPrivately(const QByteArray& source, const QString& folder, const QString& extension,
                         const QString& name) {
    // Not blocking on a pipe that took the file's place since it was looked at.
    const int input = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (input < 0) {
        const int error = errno;
        throw unreadable(error, name);
    }
    const auto closeInput = qScopeGuard([input] { ::close(input); });
    struct stat status {};
    if (::fstat(input, &status) != 0 || !S_ISREG(status.st_mode))
        throw cannotOpen(fail::PathFileAccessError, name, QStringLiteral("it is not a file."));

    const QByteArray suffix =
        extension.isEmpty() ? QByteArray() : QByteArray(".") + extension.toLatin1();
    QByteArray copy = PathBytes(folder) + "/deck-XXXXXX" + suffix;
    // A new file of the program's own: nothing that was there already, a link planted in its
    // place included, is ever written through.
    const int output =
        ::mkostemps(copy.data(), static_cast<int>(suffix.size()), O_CLOEXEC | O_NOFOLLOW);
    if (output < 0) {
        const int error = errno;
        throw cannotOpen(fail::AutomationError, name,
                         QStringLiteral("no private copy of it could be made (%1).")
                             .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    int error = copyBytes(input, output);
    if (error == 0 && ::fchmod(output, S_IRUSR) != 0) error = errno;
    if (::close(output) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(copy.constData());
        throw unreadable(error, name);
    }
    return copy;
}

void removePrivateCopy(OfficeDocument& document) {
    if (document.privateCopy.isEmpty()) return;
    ::unlink(document.privateCopy.constData());
    document.privateCopy.clear();
}

// 1/100 mm to pixels.
int toPixels(sal_Int32 hundredthsOfMillimetre, double dotsPerInch) {
    return static_cast<int>(std::lround(hundredthsOfMillimetre * dotsPerInch / 2540.0));
}

// Closes without saving; a component that vetoes closing is disposed of.
void closeComponent(const Reference<css::lang::XComponent>& component) {
    const Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
    if (closeable.is()) {
        try {
            closeable->close(true);
            return;
        } catch (const css::util::CloseVetoException&) {
        }
    }
    component->dispose();
}

}  // namespace

std::shared_ptr<OfficeDocument> loadPresentation(const std::shared_ptr<OfficeConnection>& office,
                                                 const QString& path) {
    // File names are bytes: every look at the file goes through them, and messages show them
    // as text.
    const QString fileName = FileNameFromPath(path);
    const QString name = DisplayPath(fileName.isEmpty() ? path : fileName);
    const QString absolute = path.isEmpty() ? QString() : absolutePath(path);
    const QByteArray bytes = PathBytes(absolute);
    struct stat status {};
    if (path.isEmpty() || ::stat(bytes.constData(), &status) != 0)
        throw cannotOpen(fail::FileNotFound, name, QStringLiteral("the file was not found."));
    if (S_ISDIR(status.st_mode))
        throw cannotOpen(fail::PathFileAccessError, name, QStringLiteral("it is a folder."));
    if (!S_ISREG(status.st_mode))
        throw cannotOpen(fail::PathFileAccessError, name, QStringLiteral("it is not a file."));
    if (::access(bytes.constData(), R_OK) != 0)
        throw cannotOpen(fail::PermissionDenied, name, QStringLiteral("permission denied."));
    // The office would take an empty file for a new, empty presentation.
    if (status.st_size == 0)
        throw cannotOpen(fail::AutomationError, name, QStringLiteral("the file is empty."));

    auto document = std::make_shared<OfficeDocument>();
    document->office = office;
    document->fileName = name;
    // The office gets a copy of a file its sandbox hides from it (in a folder under /run or
    // /dev/shm, say); any other file it opens where it is. The copy goes with the document, a
    // failed load's too.
    const OfficeSandbox* sandbox = office->options().sandbox;
    if (office->sandboxed() && sandbox && !sandbox->sees(bytes)) {
        // An office that has ended is reported as such, not as a copy with nowhere to go.
        office->requireAlive();
        document->privateCopy =
            copyPrivately(bytes, office->options().folder, extensionOf(fileName), name);
    }
    const QString url = fileUrl(document->privateCopy.isEmpty() ? bytes : document->privateCopy);

    // Answers the office's questions without a dialog, and tells a deck that wants a password
    // from a damaged one.
    const rtl::Reference<OfficeInteractionHandler> handler = new OfficeInteractionHandler();
    const auto failed = [&] {
        return handler->passwordAsked()
                   ? cannotOpen(fail::AutomationError, name,
                                QStringLiteral("it is protected by a password."))
                   : cannotOpen(fail::AutomationError, name,
                                QStringLiteral("the file is damaged or not a presentation."));
    };
    bool loaded = false;
    bool presentation = false;
    try {
        office->call([&] {
            const Reference<css::frame::XComponentLoader> loader(office->desktop(),
                                                                 UNO_QUERY_THROW);
            // Read-only and hidden: the user's file is neither locked nor changed, and no
            // macro or link runs.
            const Sequence<css::beans::PropertyValue> arguments = properties({
                property("Hidden", Any(true)),
                property("ReadOnly", Any(true)),
                property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
                property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
                property("RepairPackage", Any(false)),
                property("InteractionHandler",
                         Any(Reference<css::task::XInteractionHandler>(handler.get()))),
            });
            document->component = loader->loadComponentFromURL(
                toOUString(url), ::rtl::OUString("_blank"), 0, arguments);
            if (!document->component.is()) return;
            loaded = true;
            const Reference<css::lang::XServiceInfo> kind(document->component, UNO_QUERY);
            presentation = kind.is() && kind->supportsService(::rtl::OUString(
                                            "com.sun.star.presentation.PresentationDocument"));
            if (!presentation) return;
            const Reference<css::drawing::XDrawPagesSupplier> supplier(document->component,
                                                                       UNO_QUERY_THROW);
            document->pages = supplier->getDrawPages();
            document->slideCount = document->pages->getCount();
        });
    } catch (const css::uno::Exception&) {
        // The office refused the file: damaged, unknown kind, or protected by a password.
        closeDocument(*document);
        throw failed();
    } catch (const Failure&) {
        // An office ended for the memory the file made it take: the file is what to name.
        if (const QString reason = office->memoryReason(); !reason.isEmpty())
            throw cannotOpen(fail::OutOfMemory, name, reason);
        throw;
    }
    if (!loaded) throw failed();
    document->open = true;
    if (!presentation) {
        closeDocument(*document);
        throw cannotOpen(fail::AutomationError, name, QStringLiteral("it is not a presentation."));
    }
    return document;
}

void closeDocument(OfficeDocument& document) {
    document.dropAhead();
    document.open = false;
    const Reference<css::lang::XComponent> component = std::move(document.component);
    document.pages.clear();
    // The copy goes once the office let go of it, and when the office has ended as well.
    const auto removeCopy = qScopeGuard([&document] { removePrivateCopy(document); });
    if (!component.is() || !document.office->isAlive()) return;
    try {
        document.office->call([&] { closeComponent(component); });
    } catch (const css::uno::Exception&) {
        // The document goes with the office in any case.
    } catch (const Failure&) {
    }
}

OfficeDocument::~OfficeDocument() {
    removePrivateCopy(*this);
}

namespace {

// The pixel size of `page` drawn at `dotsPerInch`. Throws UNO exceptions.
QSize pagePixelSize(const Reference<css::drawing::XDrawPage>& page, double dotsPerInch) {
    const Reference<css::beans::XPropertySet> size(page, UNO_QUERY_THROW);
    sal_Int32 pageWidth = 0;
    sal_Int32 pageHeight = 0;
    size->getPropertyValue(::rtl::OUString("Width")) >>= pageWidth;
    size->getPropertyValue(::rtl::OUString("Height")) >>= pageHeight;
    return {std::max(1, toPixels(pageWidth, dotsPerInch)),
            std::max(1, toPixels(pageHeight, dotsPerInch))};
}

// Has the office draw page `index` into `file`; answers the picture's pixel size. Throws UNO
// exceptions.
QSize exportPage(OfficeConnection& office, const Reference<css::drawing::XDrawPages>& pages,
                 qint32 index, double dotsPerInch, const QString& file) {
    const Reference<css::drawing::XDrawPage> page(pages->getByIndex(index), UNO_QUERY_THROW);
    const QSize pixels = pagePixelSize(page, dotsPerInch);

    // The graphic export draws the page as the slide show does: no prompts of empty
    // placeholders, no notes.
    const Reference<css::document::XExporter> exporter(
        office.createInstance("com.sun.star.drawing.GraphicExportFilter"), UNO_QUERY_THROW);
    exporter->setSourceDocument(Reference<css::lang::XComponent>(page, UNO_QUERY_THROW));
    const Sequence<css::beans::PropertyValue> filterData = properties({
        property("PixelWidth", Any(sal_Int32(pixels.width()))),
        property("PixelHeight", Any(sal_Int32(pixels.height()))),
    });
    const Sequence<css::beans::PropertyValue> descriptor = properties({
        property("MediaType", Any(::rtl::OUString::createFromAscii(kRenderMediaType))),
        property("URL", Any(toOUString(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)))),
        property("FilterData", Any(filterData)),
    });
    const Reference<css::document::XFilter> filter(exporter, UNO_QUERY_THROW);
    if (!filter->filter(descriptor))
        throw css::uno::RuntimeException(::rtl::OUString("The graphic export failed."), nullptr);
    return pixels;
}

// The failure being handled, or, for an office ended for the memory a slide made it take, one
// that names the slide.
Failure memoryFailure(const OfficeConnection& office, qint32 index) {
    const QString reason = office.memoryReason();
    if (reason.isEmpty()) return currentFailure();
    return Failure(fail::OutOfMemory,
                   QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(reason));
}

QString renderPath(const QString& renderFile) {
    return renderFile + QLatin1Char('.') + QLatin1String(kRenderExtension);
}

}  // namespace

QImage renderSlide(OfficeDocument& document, qint32 index, double dotsPerInch,
                   const QString& renderFile) {
    const QString file = renderPath(renderFile);
    QFile::remove(file);
    QSize size;
    try {
        size = document.office->call(
            [&] { return exportPage(*document.office, document.pages, index, dotsPerInch, file); });
    } catch (const css::uno::Exception& e) {
        QFile::remove(file);
        throw Failure(
            fail::AutomationError,
            QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(toQString(e.Message)));
    } catch (const Failure&) {
        QFile::remove(file);
        throw memoryFailure(*document.office, index);
    }
    QString error;
    QImage picture = ReadDrawnSlide(file, size, &error);
    if (picture.isNull()) {
        throw Failure(fail::AutomationError,
                      QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(error));
    }
    return picture;
}

void WarmUpDrawing(OfficeConnection& office, const QString& file) {
    // Any failure just leaves the first real presentation to pay for what was not warmed.
    office.callInBackground([&] {
        const Reference<css::frame::XComponentLoader> loader(office.desktop(), UNO_QUERY_THROW);
        const Reference<css::lang::XComponent> document = loader->loadComponentFromURL(
            ::rtl::OUString("private:factory/simpress"), ::rtl::OUString("_blank"), 0,
            properties({property("Hidden", Any(true))}));
        if (!document.is()) return;
        // The round a PowerPoint file takes: shapes with text written as one, read back, drawn.
        const QString deck = file + QStringLiteral(".pptx");
        const ::rtl::OUString deckUrl =
            toOUString(QUrl::fromLocalFile(deck).toString(QUrl::FullyEncoded));
        bool written = false;
        try {
            AddWarmUpShapes(document);
            Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
                ->storeToURL(
                    deckUrl,
                    properties({property("FilterName",
                                         Any(::rtl::OUString("Impress MS PowerPoint 2007 XML")))}));
            written = QFileInfo(deck).size() > 0;
        } catch (const css::uno::Exception&) {
        }
        Reference<css::lang::XComponent> reread;
        if (written) {
            try {
                reread = loader->loadComponentFromURL(
                    deckUrl, ::rtl::OUString("_blank"), 0,
                    properties({property("Hidden", Any(true)), property("ReadOnly", Any(true))}));
            } catch (const css::uno::Exception&) {
            }
        }
        // What was read back is drawn; without it, the new presentation.
        const Reference<css::lang::XComponent> drawn = reread.is() ? reread : document;
        if (reread.is()) closeComponent(document);
        try {
            const Reference<css::drawing::XDrawPagesSupplier> supplier(drawn, UNO_QUERY_THROW);
            exportPage(office, supplier->getDrawPages(), 0, kWarmUpDotsPerInch, file);
        } catch (const css::uno::Exception&) {
        }
        closeComponent(drawn);
    });
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".pptx"));
}

QSize slidePixelSize(const Reference<css::drawing::XDrawPages>& pages, qint32 index,
                     double dotsPerInch) {
    return pagePixelSize(
        Reference<css::drawing::XDrawPage>(pages->getByIndex(index), UNO_QUERY_THROW), dotsPerInch);
}

QImage drawSlideInBackground(OfficeConnection& office,
                             const Reference<css::drawing::XDrawPages>& pages, qint32 index,
                             double dotsPerInch, const QString& renderFile) {
    const QString file = renderPath(renderFile);
    QFile::remove(file);
    QSize size;
    if (!office.callInBackground(
            [&] { size = exportPage(office, pages, index, dotsPerInch, file); })) {
        QFile::remove(file);
        return QImage();
    }
    return ReadDrawnSlide(file, size, nullptr);
}

std::future<QImage> renderSlideAhead(const OfficeDocument& document, qint32 index,
                                     double dotsPerInch, const QString& renderFile) {
    return std::async(std::launch::async, [office = document.office, pages = document.pages, index,
                                           dotsPerInch, renderFile] {
        return drawSlideInBackground(*office, pages, index, dotsPerInch, renderFile);
    });
}

void OfficeDocument::dropAhead() {
    if (stopDrawing) *stopDrawing = true;
    for (Ahead& slide : ahead) slide.picture.wait();
    ahead.clear();
    if (drawing.valid()) drawing.wait();
    drawing = {};
}

OfficePresentation::OfficePresentation(std::shared_ptr<OfficePool> pool,
                                       std::shared_ptr<OfficeDocument> document)
    : pool_(std::move(pool)), document_(std::move(document)) {}

OfficeDocument& OfficePresentation::document() {
    if (pool_->closed() || !document_->open) {
        throw Failure(
            fail::AutomationError,
            QStringLiteral("The presentation \"%1\" is closed.").arg(document_->fileName));
    }
    return *document_;
}

qint32 OfficePresentation::slideCount() {
    return document().slideCount;
}

void OfficePresentation::copySlide(qint16 number) {
    OfficeDocument& doc = document();
    if (number < 1 || number > doc.slideCount) {
        throw Failure(fail::SubscriptOutOfRange,
                      QStringLiteral("Subscript out of range: slide %1 of %2 slides.")
                          .arg(number)
                          .arg(doc.slideCount));
    }
    // Slides drawn before the office ended are not handed out: a file whose office ended gets
    // the same reports whether or not its slides were drawn ahead.
    try {
        doc.office->requireAlive();
    } catch (const Failure&) {
        throw memoryFailure(*doc.office, number - 1);
    }
    const OfficeSettings& settings = pool_->settings();
    const double dotsPerInch = settings.dotsPerInch;
    QImage picture;
    if (!doc.ahead.empty()) {
        if (doc.ahead.front().index == number - 1) {
            picture = doc.ahead.front().picture.get();
            doc.ahead.pop_front();
        } else {
            doc.dropAhead();
        }
    }
    // Drawn now when it was not drawn ahead, or drawing ahead failed: a failure then comes
    // with its own description.
    if (picture.isNull()) picture = renderSlide(doc, number - 1, dotsPerInch, pool_->renderFile());
    // Going through the slides in order: the office draws the next ones while the program
    // handles this one.
    const bool inOrder = number == 1 || doc.lastCopied == number - 1;
    doc.lastCopied = number;
    if (inOrder) {
        qint32 next = doc.ahead.empty() ? number : doc.ahead.back().index + 1;
        for (; doc.ahead.size() < settings.slidesAhead && next < doc.slideCount; ++next) {
            doc.ahead.push_back(
                {next, renderSlideAhead(doc, next, dotsPerInch, pool_->renderFile())});
        }
    } else {
        doc.dropAhead();
    }
    pool_->clipboard().setImage(picture);
}

bool OfficePresentation::isOpen() {
    return !pool_->closed() && document_->open && document_->office && document_->office->isAlive();
}

void OfficePresentation::close() {
    if (!document_->open) return;
    closeDocument(*document_);
    pool_->presentationClosed();
}

}  // namespace slidevane
