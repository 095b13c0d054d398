#pragma once

#include "platform/office/office_engine.h"
#include "platform/office/office_watchdog.h"

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <com/sun/star/uno/XComponentContext.hpp>

#include <memory>
#include <optional>

namespace slidevane {

class Clipboard;
class OfficeConnection;

// What the engine and its instances share: the settings, the clipboard, the watchdog, and the
// one warm office that serves the instances. Lives as long as the engine or its last instance.
class OfficeHost {
  public:
    OfficeHost(Clipboard& clipboard, OfficeSettings settings);
    ~OfficeHost();
    OfficeHost(const OfficeHost&) = delete;
    OfficeHost& operator=(const OfficeHost&) = delete;

    // The running office, started when none runs or the last one died; Failure 429 when the
    // office cannot be started.
    std::shared_ptr<OfficeConnection> connection();
    void shutdownOffice();
    // The engine is gone: the office ends and every later call fails.
    void close();
    bool closed() const { return closed_; }

    // Instances come and go; the office is ended a while after the last one went.
    void sessionStarted();
    void sessionEnded();

    qint64 officeProcessId() const;
    Clipboard& clipboard() { return clipboard_; }
    const OfficeSettings& settings() const { return settings_; }
    // A new private file name, without extension, for one drawn slide.
    QString renderFile();

  private:
    // The kept profile when no other copy of the program uses it, else a temporary one.
    QString chooseProfile();

    Clipboard& clipboard_;
    OfficeSettings settings_;
    OfficeWatchdog watchdog_;
    std::optional<QTemporaryDir> folder_;
    QString profile_;
    std::unique_ptr<QLockFile> profileLock_;  // held while the kept profile is this engine's
    css::uno::Reference<css::uno::XComponentContext> local_;
    std::shared_ptr<OfficeConnection> office_;
    int officesStarted_ = 0;
    quint64 renders_ = 0;
    int sessions_ = 0;
    bool closed_ = false;
    std::unique_ptr<QTimer> idleTimer_;
};

}  // namespace slidevane
