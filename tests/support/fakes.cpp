/*
 * Scripted fakes for the program's collaborators: prompts that log every box and answer from
 * queues, a counting event loop, a clipboard in memory, a presentation engine serving FakeDeck
 * entries by path, settings in memory, file dialogs, and a file system with injected failures.
 * FakeEngine is the hub: its applications and presentations append each operation to engine.log,
 * read its flags, and put slide pictures on its clipboard, which tests then inspect.
 */
#include "support/fakes.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QDialog>

#include <cmath>

#include <gtest/gtest.h>

namespace slidevane::testing {

void FakePrompts::notice(const QString& text, const QString& detail) {
    messages.push_back({text, Buttons::Ok, Icon::None, QString(), detail});
    // onMessage runs after the box is recorded, so it already sees it in messages.
    if (onMessage) onMessage(messages.back());
}

Prompts::Answer FakePrompts::message(const QString& text, Buttons buttons, Icon icon,
                                     const QString& title) {
    messages.push_back({text, buttons, icon, title});
    if (onMessage) onMessage(messages.back());
    // Ok-only boxes never use up yesNoAnswers; any other button set takes the next scripted
    // answer, or Yes when the queue is empty.
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (yesNoAnswers.empty()) return Answer::Yes;
    const Answer answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

std::optional<QString> FakePrompts::input(const QString& prompt, const QString& title,
                                          const QString&) {
    inputPrompts << prompt + QLatin1Char('|') + title;
    // An unscripted input box fails the test but still returns "1", so the code under test can go
    // on.
    if (inputAnswers.empty()) {
        ADD_FAILURE() << "an input box was not expected";
        return QStringLiteral("1");
    }
    // The front entry is read before it is popped: a nullopt entry is Cancel and returns nullopt,
    // and any other entry returns its text.
    const bool cancelled = !inputAnswers.front().has_value();
    const QString answer = inputAnswers.front().value_or(QString());
    inputAnswers.pop_front();
    if (cancelled) return std::nullopt;
    return answer;
}

void FakePrompts::showModal(QDialog& dialog) {
    ++modalCount;
    dialog.setModal(true);
    dialog.show();
    // While the dialog is shown, onModal drives it; without onModal the dialog is closed at once.
    // Either way it is closed afterwards if it is still visible.
    if (onModal)
        onModal(dialog);
    else
        dialog.close();
    if (dialog.isVisible()) dialog.close();
}

QStringList FakePrompts::texts() const {
    QStringList all;
    for (const auto& m : messages) all << m.text;
    return all;
}

std::vector<ShownMessage> FakePrompts::failureReports() const {
    std::vector<ShownMessage> reports;
    // Failure reports are told apart only by this title; a box with any other title is left out.
    for (const auto& m : messages)
        if (m.title == QStringLiteral("Application Error")) reports.push_back(m);
    return reports;
}

QStringList FakePrompts::failureTexts() const {
    QStringList all;
    for (const auto& m : failureReports()) all << m.text;
    return all;
}

QStringList FakePrompts::reportedLines() const {
    QStringList lines;
    for (const QString& text : failureTexts()) {
        const qsizetype at = text.indexOf(QStringLiteral("at line ")) + 8;
        lines << text.mid(at, text.indexOf(QLatin1Char('\r'), at) - at);
    }
    return lines;
}

void FakeEventLoop::yield() {
    ++yields;
    if (onYield) onYield();
}

QImage MemoryClipboard::image(qint32 format) {
    ++reads;
    // Only format 0 with a picture present can be read; anything else throws InvalidProcedureCall.
    // Failing reads count too.
    if (format != 0 || image_.isNull()) throw Failure(fail::InvalidProcedureCall);
    return image_;
}

QColor FakeSlideColour(int k) {
    // The hue steps by 47 degrees mod 360, so slide 1 has hue 47 and slide 2 hue 94. Since 47 and
    // 360 share no factor, hues repeat only after 360 slides.
    return QColor::fromHsv((k * 47) % 360, 200, 220);
}

namespace {

class FakePresentation : public Presentation {
  public:
    // Keeps its own FakeDeck by value, so editing engine.decks after open does not change an open
    // presentation.
    FakePresentation(FakeEngine& engine, FakeDeck deck) : engine_(engine), deck_(deck) {}

    qint32 slideCount() override {
        engine_.log << QStringLiteral("count");
        if (closed_) throw Failure(fail::AutomationError, "The presentation is closed");
        return deck_.slides;
    }
    void copySlide(qint16 number) override {
        engine_.log << QStringLiteral("copy %1").arg(number);
        // onCopy runs before any check, so it fires even for copies that then throw.
        if (engine_.onCopy) engine_.onCopy(number);
        if (closed_) throw Failure(fail::AutomationError, "The presentation is closed");
        // The checks run in this order: closed, then the application ending at endsAtSlide or
        // later, then failing slides, then range. An ending or failing slide past the deck's end
        // therefore fails with its own message rather than SubscriptOutOfRange.
        if (deck_.endsAtSlide > 0 && number >= deck_.endsAtSlide) {
            ended_ = true;
            throw Failure(fail::AutomationError, "The application has ended");
        }
        if (deck_.failingSlides.contains(number))
            throw Failure(fail::AutomationError,
                          QStringLiteral("Cannot draw slide %1").arg(number));
        if (number < 1 || number > deck_.slides) throw Failure(fail::SubscriptOutOfRange);
        // The copy then succeeds but leaves the clipboard untouched.
        if (engine_.copyLeavesClipboardEmpty) return;
        const SlideSize& size = engine_.slideSize;
        // For example, a 96x54 deck at 192 dpi gives scale 2 and a 192x108 picture; a size given
        // in pixels instead asks pixelsFor, passing the deck's size for its aspect.
        const double scale = size.dotsPerInch() / 96.0;
        QImage picture(size.inPixels()
                           ? size.pixelsFor(deck_.slideSize.width(), deck_.slideSize.height())
                           : QSize(static_cast<int>(std::lround(deck_.slideSize.width() * scale)),
                                   static_cast<int>(std::lround(deck_.slideSize.height() * scale))),
                       QImage::Format_RGB32);
        picture.fill(FakeSlideColour(number));
        engine_.clipboard.setImage(picture);
    }
    void close() override {
        engine_.log << QStringLiteral("close");
        // Once a copy has ended the application, close throws and closed_ stays false, though
        // isOpen already reports false.
        if (ended_) throw Failure(fail::AutomationError, "The application has ended");
        closed_ = true;
    }
    bool isOpen() override { return !closed_ && !ended_; }
    bool isHidden(qint16 number) override {
        requireSlide(number);
        return deck_.hiddenSlides.contains(number);
    }
    SlideText slideText(qint16 number) override {
        requireSlide(number);
        // A slide without an entry gets a default SlideText, as does every slide while the
        // engine's slideText is off.
        return engine_.slideText ? deck_.texts.value(number) : SlideText{};
    }

  private:
    void requireSlide(qint16 number) const {
        if (closed_) throw Failure(fail::AutomationError, "The presentation is closed");
        if (number < 1 || number > deck_.slides) throw Failure(fail::SubscriptOutOfRange);
    }

    FakeEngine& engine_;
    FakeDeck deck_;
    bool closed_ = false;
    bool ended_ = false;
};

class FakeApplication : public PresentationApplication {
  public:
    FakeApplication(FakeEngine& engine, QString name) : engine_(engine), name_(std::move(name)) {
        // liveApplications counts FakeApplication objects in existence, so tests can check that
        // each was released; the destructor also logs "release".
        ++engine_.liveApplications;
    }
    ~FakeApplication() override {
        --engine_.liveApplications;
        engine_.log << QStringLiteral("release");
    }
    QString name() override { return name_; }
    void setVisible(bool visible) override {
        engine_.log << QStringLiteral("visible %1").arg(visible ? -1 : 0);
    }
    std::unique_ptr<Presentation> open(const QString& path, bool readOnly, bool untitled,
                                       bool withWindow) override {
        // Each flag is logged as -1 for true and 0 for false.
        engine_.log << QStringLiteral("open %1 %2 %3 %4")
                           .arg(path)
                           .arg(readOnly ? -1 : 0)
                           .arg(untitled ? -1 : 0)
                           .arg(withWindow ? -1 : 0);
        const auto deck = engine_.decks.constFind(path);
        if (deck == engine_.decks.constEnd())
            throw Failure(fail::AutomationError, QStringLiteral("Cannot open ") + path);
        // An unknown path and a deck with openFailure both throw AutomationError; only the latter
        // carries the deck's own description.
        if (deck->openFailure) throw Failure(fail::AutomationError, *deck->openFailure);
        return std::make_unique<FakePresentation>(engine_, *deck);
    }
    void quit() override { engine_.log << QStringLiteral("quit"); }

  private:
    FakeEngine& engine_;
    QString name_;
};

}  // namespace

std::unique_ptr<PresentationApplication> FakeEngine::createInstance() {
    log << QStringLiteral("create");
    if (createFails)
        throw Failure(fail::CannotCreateObject, QStringLiteral("The office cannot be started"));
    // Every created instance is named kGenuineName; attachRunning uses runningName instead and
    // throws when none is set.
    return std::make_unique<FakeApplication>(*this, kGenuineName);
}

std::unique_ptr<PresentationApplication> FakeEngine::attachRunning() {
    if (!runningName) throw Failure(fail::CannotCreateObject, QStringLiteral("None runs"));
    return std::make_unique<FakeApplication>(*this, *runningName);
}

QString MemorySettings::ReadSetting(const QString& key, const QString& defaultValue) {
    return values.value(key, defaultValue);
}

void MemorySettings::WriteSetting(const QString& key, const QString& value) {
    // A failing write leaves both values and writes unchanged.
    if (failWrites) throw Failure(fail::PermissionDenied);
    values[key] = value;
    writes << key + QLatin1Char('=') + value;
}

QString FakeDialogs::openFiles(const OpenRequest& request) {
    openRequests.push_back(request);
    // The request is recorded before the buffer failure, so it appears even when openFiles throws.
    if (openFailsBufferTooSmall) throw Failure(fail::FileDialogBufferTooSmall);
    if (openAnswers.empty()) return QString();
    QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString FakeDialogs::pickFolder(const QString& title, const QString& initialFolder) {
    folderRequests << title + QLatin1Char('|') + initialFolder;
    if (folderAnswers.empty()) return QString();
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

int ScriptedFileSystem::setFileAttribute(const QString& path, const char* name,
                                         const QByteArray& value) {
    if (attributeError != 0) return attributeError;
    return LocalFileSystem::setFileAttribute(path, name, value);
}

int ScriptedFileSystem::attributes(const QString& path) {
    // Injected bits are looked up by the path without trailing separators and ORed onto the real
    // attribute word.
    return LocalFileSystem::attributes(path) |
           addedAttributes.value(WithoutTrailingSeparators(path));
}

QStringList ScriptedFileSystem::subFolderNames(const QString& folder) {
    // Records the folder first, then throws the injected failure if its number is nonzero, and
    // otherwise lists the real folder.
    listed << WithoutTrailingSeparators(folder);
    if (const int failure = listingFailures.value(WithoutTrailingSeparators(folder)))
        throw Failure(failure);
    return LocalFileSystem::subFolderNames(folder);
}

QStringList ScriptedFileSystem::existingFileNames(const QString& folder, const QString& pattern) {
    listed << WithoutTrailingSeparators(folder);
    if (const int failure = listingFailures.value(WithoutTrailingSeparators(folder)))
        throw Failure(failure);
    return LocalFileSystem::existingFileNames(folder, pattern);
}

FolderListing ScriptedFileSystem::listFolder(const QString& folder, const QString& pattern) {
    listed << WithoutTrailingSeparators(folder);
    if (const int failure = listingFailures.value(WithoutTrailingSeparators(folder)))
        throw Failure(failure);
    return LocalFileSystem::listFolder(folder, pattern);
}

std::optional<QString> PresetRecordingPrompts::input(const QString& prompt, const QString& title,
                                                     const QString& defaultText) {
    inputDefaults << defaultText;
    return FakePrompts::input(prompt, title, defaultText);
}

}  // namespace slidevane::testing
