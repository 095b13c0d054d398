#include "platform/office_loader.h"

#include "common/failure.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QScreen>

namespace slidevane {

namespace {
using Factory = PresentationEngine* (*)(Clipboard*, double, int);
}  // namespace

std::unique_ptr<PresentationApplication> NullEngine::createInstance() {
    throw Failure(fail::CannotCreateObject, reason_);
}

std::unique_ptr<PresentationApplication> NullEngine::attachRunning() {
    throw Failure(fail::CannotCreateObject, reason_);
}

std::unique_ptr<PresentationEngine> LoadOfficeEngine(Clipboard& clipboard,
                                                     const QString& modulePath, int offices) {
    // Never unloaded: the engine's code has to stay for as long as the engine lives.
    QLibrary module(modulePath);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto factory =
        reinterpret_cast<Factory>(module.resolve("slidevane_create_office_engine"));
    if (!factory) {
        return std::make_unique<NullEngine>(QStringLiteral("LibreOffice cannot be used: ") +
                                            module.errorString());
    }
    double dotsPerInch = 96.0;
    // Slide pictures follow the screen's logical resolution, as a screenshot of the show would.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dotsPerInch = screen->logicalDotsPerInchX();
    return std::unique_ptr<PresentationEngine>(factory(&clipboard, dotsPerInch, offices));
}

}  // namespace slidevane
