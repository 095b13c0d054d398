#pragma once

#include "common/prompts.h"
#include "mainwindow/app_services.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/presentation_application.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "support/printers.h"
#include "support/recording_skin.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace slidevane::testing {

// A box the program showed, exactly as handed over.
struct ShownMessage {
    QString text;
    Prompts::Buttons buttons;
    Prompts::Icon icon;
    QString title;
    QString detail = {};  // the second line of a notice
};

// Answers every box from a script and records what was shown.
class FakePrompts : public Prompts {
  public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    void showModal(QDialog& dialog) override;
    void notice(const QString& text, const QString& detail) override;

    // Texts of every message box, in order.
    QStringList texts() const;
    // Only the failure reports ("Application Error" boxes).
    std::vector<ShownMessage> failureReports() const;
    QStringList failureTexts() const;
    // The line number each failure report names, in order.
    QStringList reportedLines() const;

    std::vector<ShownMessage> messages;
    QStringList inputPrompts;  // "prompt|title" of every input box
    // Answers to input boxes; std::nullopt is Cancel.
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<Answer> yesNoAnswers;        // answers to Yes/No boxes; Yes when none is left
    std::function<void(QDialog&)> onModal;  // drives a modal dialog; closes it when unset
    std::function<void(const ShownMessage&)> onMessage;  // runs while a box is "open"
    int modalCount = 0;
};

// Counts yields and can run something inside them, as pending window events would.
class FakeEventLoop : public EventLoop {
  public:
    void yield() override;
    int yields = 0;
    std::function<void()> onYield;
};

class MemoryClipboard : public Clipboard {
  public:
    void setImage(const QImage& image) override { image_ = image; }
    QImage image(qint32 format) override;
    void clear() { image_ = QImage(); }
    int reads = 0;

  private:
    QImage image_;
};

// A deck the fake application knows.
struct FakeDeck {
    int slides = 1;
    QSize slideSize{96, 54};             // at 96 dpi
    std::optional<QString> openFailure;  // the description Open fails with
    int endsAtSlide = 0;                 // the application ends when this slide is copied
    QList<int> failingSlides = {};       // slides whose copy fails, the deck staying open
    QList<int> hiddenSlides = {};        // slides a slide show passes over
    QMap<int, SlideText> texts = {};     // what slides say, by number
};

// The colour of slide k of a fake deck, so tests can tell pictures apart.
QColor FakeSlideColour(int k);

// A scriptable presentation application: decks by path, an operation log, failures on demand.
class FakeEngine : public PresentationEngine {
  public:
    std::unique_ptr<PresentationApplication> createInstance() override;
    std::unique_ptr<PresentationApplication> attachRunning() override;
    void expect(const QStringList& paths, qint16 slide) override {
        expected.append({paths, slide});
    }
    void setSlideSize(const SlideSize& size) override { slideSize = size; }
    void setSlideText(bool wanted) override { slideText = wanted; }
    void setHiddenSkipped(bool skipped) override { hiddenSkipped = skipped; }

    explicit FakeEngine(Clipboard& clipboard) : clipboard(clipboard) {}

    Clipboard& clipboard;
    QMap<QString, FakeDeck> decks;
    bool createFails = false;
    std::optional<QString> runningName;  // the Name of a running instance, if one runs
    bool copyLeavesClipboardEmpty = false;
    QStringList log;  // "create", "visible -1", "open <path>", "count", "copy 2", "close", ...
    std::function<void(qint16 slide)> onCopy;  // runs as a slide's copy begins
    int liveApplications = 0;
    QList<QPair<QStringList, qint16>> expected;  // what each job said it would open
    // Slide pictures are a deck's slideSize (pixels at 96 dpi) scaled to this resolution, or
    // of this size in pixels with the deck's aspect.
    SlideSize slideSize;
    bool slideText = false;      // presentations come with their slides' text
    bool hiddenSkipped = false;  // the job said it copies no hidden slide
};

// A settings store in memory; `failWrites` makes every write fail.
class MemorySettings : public Settings {
  public:
    QString ReadSetting(const QString& key, const QString& defaultValue) override;
    void WriteSetting(const QString& key, const QString& value) override;
    QMap<QString, QString> values;
    QStringList writes;  // "key=value" in order
    bool failWrites = false;
};

// Dialogs answered from a script.
class FakeDialogs : public Dialogs {
  public:
    QString openFiles(const OpenRequest& request) override;
    QString pickFolder(const QString& title, const QString& initialFolder) override;

    std::vector<OpenRequest> openRequests;
    std::deque<QString> openAnswers;  // raw results; "" is Cancel
    bool openFailsBufferTooSmall = false;
    QStringList folderRequests;         // "title|initial folder"
    std::deque<QString> folderAnswers;  // "" is Cancel
};

class FakeShell : public Shell {
  public:
    void openFolder(const QString& folder) override { opened << folder; }
    QStringList opened;
};

// Every collaborator of the windows as a fake (the file system is the real one).
struct FakeServices {
    MemoryClipboard clipboard;
    FakeEngine engine{clipboard};
    FakePrompts prompts;
    LocalFileSystem fs;
    FakeEventLoop events;
    MemorySettings settings;
    FakeDialogs dialogs;
    FakeShell shell;
    RecordingSkin skin;
    bool programEnded = false;
    QString programFolder;

    AppServices services() { return servicesOn(engine, clipboard, events); }
    // The same on another engine, clipboard and event loop: the window on the real office.
    AppServices servicesOn(PresentationEngine& engineUsed, Clipboard& clipboardUsed,
                           EventLoop& eventsUsed) {
        return AppServices{
            engineUsed,   clipboardUsed, prompts, fs,   eventsUsed,
            settings,     dialogs,       shell,   skin, [this] { programEnded = true; },
            programFolder};
    }
};

// The real file system with listing failures and attribute bits injected per path, for what a
// test running as root cannot arrange (a refused folder, a read-only file).
class ScriptedFileSystem : public LocalFileSystem {
  public:
    int setFileAttribute(const QString& path, const char* name, const QByteArray& value) override;
    int attributes(const QString& path) override;
    QStringList subFolderNames(const QString& folder) override;
    QStringList existingFileNames(const QString& folder, const QString& pattern) override;
    FolderListing listFolder(const QString& folder, const QString& pattern) override;

    QMap<QString, int> listingFailures;  // folder without trailing "/" -> failure number
    QMap<QString, int> addedAttributes;  // path -> bits added to its attribute word
    QStringList listed;                  // every folder listed, in order
    int attributeError = 0;              // the errno setFileAttribute fails with; 0: none
};

// Prompts that also record the preset answer of every input box.
class PresetRecordingPrompts : public FakePrompts {
  public:
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    QStringList inputDefaults;
};

}  // namespace slidevane::testing
