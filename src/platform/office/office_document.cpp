#include "platform/office/office_document.h"

#include "common/failure.h"
#include "common/paths.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_interaction_handler.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/pptx_symbol_fonts.h"
#include "platform/office/refused_deck.h"
#include "platform/office/slide_facts.h"
#include "platform/office/symbol_text.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <QDir>
#include <QScopeGuard>

#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <rtl/ref.hxx>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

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

// Failure when the file at `bytes` (shown as `name`) is nothing the office could open.
void requireOpenableFile(const QString& path, const QByteArray& bytes, const QString& name) {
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
}

// What a load in the office came to.
struct Loaded {
    bool loaded = false;
    bool presentation = false;
};

// Inside a call into the office: has it load `url` into `document`, with its slides and their
// facts when it is a presentation. Throws UNO exceptions.
Loaded loadComponent(OfficeConnection& office, const QString& url, OfficeDocument& document,
                     OfficeInteractionHandler* handler, bool withText,
                     const PptxSymbolFonts& symbols) {
    const Reference<css::frame::XComponentLoader> loader(office.desktop(), UNO_QUERY_THROW);
    // Read-only and hidden: the user's file is neither locked nor changed, and no macro or link
    // runs.
    const Sequence<css::beans::PropertyValue> arguments = Properties({
        Property("Hidden", Any(true)),
        Property("ReadOnly", Any(true)),
        Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
        Property("RepairPackage", Any(false)),
        Property("InteractionHandler", Any(Reference<css::task::XInteractionHandler>(handler))),
    });
    document.component =
        loader->loadComponentFromURL(ToOUString(url), ::rtl::OUString("_blank"), 0, arguments);
    Loaded result;
    if (!document.component.is()) return result;
    result.loaded = true;
    const Reference<css::lang::XServiceInfo> kind(document.component, UNO_QUERY);
    result.presentation =
        kind.is() &&
        kind->supportsService(::rtl::OUString("com.sun.star.presentation.PresentationDocument"));
    if (!result.presentation) return result;
    const Reference<css::drawing::XDrawPagesSupplier> supplier(document.component, UNO_QUERY_THROW);
    document.pages = supplier->getDrawPages();
    document.slideCount = document.pages->getCount();
    ReadSlideFacts(document.pages, withText, document.hidden, document.texts);
    ReportSymbolStandIns(MarkSymbolText(document.pages, symbols), document.texts);
    return result;
}

// What the office opens: a copy of a file its sandbox hides from it (in a folder under /run or
// /dev/shm, say), any other file where it is. The copy goes with the document, a failed load's
// too.
QString urlForOffice(OfficeConnection& office, const QByteArray& bytes, const QString& fileName,
                     const QString& name, OfficeDocument& document) {
    const OfficeSandbox* sandbox = office.options().sandbox;
    if (office.sandboxed() && sandbox && !sandbox->sees(bytes)) {
        // An office that has ended is reported as such, not as a copy with nowhere to go.
        office.requireAlive();
        document.privateCopy =
            copyPrivately(bytes, office.options().folder, extensionOf(fileName), name);
    }
    return fileUrl(document.privateCopy.isEmpty() ? bytes : document.privateCopy);
}

}  // namespace

std::shared_ptr<OfficeDocument> LoadPresentation(const std::shared_ptr<OfficeConnection>& office,
                                                 const QString& path,
                                                 std::shared_ptr<DeckState> deck, bool withText) {
    // File names are bytes: every look at the file goes through them, and messages show them
    // as text.
    const QString fileName = FileNameFromPath(path);
    const QString name = DisplayPath(fileName.isEmpty() ? path : fileName);
    const QString absolute = path.isEmpty() ? QString() : absolutePath(path);
    const QByteArray bytes = PathBytes(absolute);
    if (!deck) deck = std::make_shared<DeckState>(0, DeckStage::Loading);
    // Whatever stops the load below fails the deck.
    auto failDeck = qScopeGuard([&deck] { deck->failed(); });
    requireOpenableFile(path, bytes, name);

    auto document = std::make_shared<OfficeDocument>();
    document->office = office;
    document->fileName = name;
    document->deck = deck;
    const QString url = urlForOffice(*office, bytes, fileName, name, *document);

    // Answers the office's questions without a dialog, and tells a deck that wants a password
    // from a damaged one. The office asks none for a PowerPoint 97-2003 deck, which it cannot
    // decrypt: the deck's own records say whether it is encrypted.
    const rtl::Reference<OfficeInteractionHandler> handler = new OfficeInteractionHandler();
    const auto failed = [&] {
        return cannotOpen(fail::AutomationError, name,
                          RefusedDeckReason(handler->passwordAsked(), bytes));
    };
    // Read from the file, outside the office: only decks that name a symbol font pay for the
    // walk over their text after the load.
    const PptxSymbolFonts symbols = PptxSymbolFonts::read(bytes);
    Loaded outcome;
    try {
        office->call([&] {
            outcome = loadComponent(*office, url, *document, handler.get(), withText, symbols);
        });
    } catch (const css::uno::Exception&) {
        // The office refused the file: damaged, unknown kind, or protected by a password.
        CloseDocument(*document);
        throw failed();
    } catch (const Failure&) {
        // An office ended for the memory the file made it take: the file is what to name.
        if (const QString reason = office->memoryReason(); !reason.isEmpty())
            throw cannotOpen(fail::OutOfMemory, name, reason);
        throw;
    }
    if (!outcome.loaded) throw failed();
    if (!outcome.presentation) {
        CloseDocument(*document);
        throw cannotOpen(fail::AutomationError, name, QStringLiteral("it is not a presentation."));
    }
    failDeck.dismiss();
    deck->loaded();
    return document;
}

void CloseDocument(OfficeDocument& document) {
    document.dropAhead();
    // Closed for the job from now on. A deck still loading is closed by a load that failed,
    // which fails it.
    if (document.deck && document.deck->stage() != DeckStage::Loading) {
        document.deck->closing();
        document.deck->closed();
    }
    const Reference<css::lang::XComponent> component = std::move(document.component);
    document.pages.clear();
    // The copy goes once the office let go of it, and when the office has ended as well.
    const auto removeCopy = qScopeGuard([&document] { removePrivateCopy(document); });
    if (!component.is() || !document.office->isAlive()) return;
    try {
        document.office->call([&] { CloseComponent(component); });
    } catch (const css::uno::Exception&) {
        // The document goes with the office in any case.
    } catch (const Failure&) {
    }
}

void CloseComponent(const Reference<css::lang::XComponent>& component) {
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

OfficeDocument::~OfficeDocument() {
    removePrivateCopy(*this);
}

qint32 OfficeDocument::nextWanted(qint32 index) const {
    while (skipHidden && index < slideCount && static_cast<size_t>(index) < hidden.size() &&
           hidden[static_cast<size_t>(index)])
        ++index;
    return std::min(index, slideCount);
}

OfficeScheduler::Verdict OfficeDocument::verdict() {
    if (!office) return OfficeScheduler::Verdict::Blamed;
    return OfficeScheduler::blame(*deck, office->isAlive(), [this](std::uint64_t call) {
        return office->endedAfterCall(call);
    });
}

void OfficeDocument::dropAhead() {
    if (stopDrawing) *stopDrawing = true;
    for (Ahead& slide : ahead) slide.picture.wait();
    ahead.clear();
    if (drawing.valid()) drawing.wait();
    drawing = {};
}

}  // namespace slidevane
