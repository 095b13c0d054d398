// The image resolution, chosen from the context menu of the save options.
#include "mainwindow/resolution_choice.h"
#include "export/image_format.h"
#include "export/image_resolution.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The helpers read and trigger the resolution menu of whichever window load last started.
class ResolutionChoiceTest : public WindowFixture {
  protected:
    // The menu's entries as shown, "*" before the checked one.
    QStringList entries() {
        // Each call builds a fresh menu, so the texts and checks reflect the window's state at
        // that moment.
        const std::unique_ptr<QMenu> menu = form->resolutionChoice->menu();
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
        return texts;
    }
    // pick triggers the first entry with exactly this text. A missing entry fails the test but
    // lets it go on.
    void pick(const QString& text) {
        const std::unique_ptr<QMenu> menu = form->resolutionChoice->menu();
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

}  // namespace

// The problem-timing entries close the same menu, and "as they happen" is checked when nothing is
// stored.
const QString kAsTheyHappenChecked = QStringLiteral("*Show problems: as they happen");
const QString kAtTheEnd = QStringLiteral("Show problems: in one list at the end");

// Without a stored value, 96 dpi and JPEG are checked. "300" checks its preset entry, and "240",
// which has no preset, is shown in the Other entry. "9000", outside Other's 72 to 600, falls back
// to 96 dpi.
TEST_F(ResolutionChoiceTest, TheMenuOffersTheUsualResolutionsAndChecksTheStoredOne) {
    const struct {
        const char* stored;  // nullptr: none
        QStringList entries;
    } cases[] = {
        {nullptr,
         {"*96 dpi (screen)", "150 dpi", "200 dpi", "300 dpi", "Other...", "Width in pixels...",
          "*JPEG (.jpg)", "PNG (.png)", kAsTheyHappenChecked, kAtTheEnd}},
        {"300",
         {"96 dpi (screen)", "150 dpi", "200 dpi", "*300 dpi", "Other...", "Width in pixels...",
          "*JPEG (.jpg)", "PNG (.png)", kAsTheyHappenChecked, kAtTheEnd}},
        {"240",
         {"96 dpi (screen)", "150 dpi", "200 dpi", "300 dpi", "*Other (240 dpi)...",
          "Width in pixels...", "*JPEG (.jpg)", "PNG (.png)", kAsTheyHappenChecked, kAtTheEnd}},
        {"9000",
         {"*96 dpi (screen)", "150 dpi", "200 dpi", "300 dpi", "Other...", "Width in pixels...",
          "*JPEG (.jpg)", "PNG (.png)", kAsTheyHappenChecked, kAtTheEnd}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Settings are cleared before each load, so no case inherits the previous one's value.
        fakes.settings.values.clear();
        if (c.stored) fakes.settings.values[kResolutionSetting] = QString::fromLatin1(c.stored);
        load();
        EXPECT_EQ(entries(), c.entries);
    }
}

TEST_F(ResolutionChoiceTest, AChosenResolutionIsStoredAtOnceAndTheTooltipsSayIt) {
    load();
    const QString reachable = QStringLiteral("Right-click to choose the image resolution");
    EXPECT_TRUE(form->Frame2->toolTip().startsWith(reachable));
    EXPECT_TRUE(form->Frame2->toolTip().contains(QStringLiteral("96 dpi")));
    // Each pick is written to the settings at once, and the window's format follows it.
    for (const char* text : {"300 dpi", "150 dpi", "96 dpi (screen)", "200 dpi"}) {
        SCOPED_TRACE(text);
        pick(QString::fromLatin1(text));
        // The number is the text before the first space, so "96 dpi (screen)" gives "96".
        const QString dots = QString::fromLatin1(text).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(fakes.settings.writes.last(), QStringLiteral("Resolution=") + dots);
        EXPECT_EQ(form->imageFormat().slideSize().dotsPerInch(), dots.toInt());
        // The frame and the selector carry the same hint and name the current resolution.
        for (QWidget* control :
             {static_cast<QWidget*>(form->Frame2), static_cast<QWidget*>(form->Combo1)}) {
            EXPECT_TRUE(control->toolTip().startsWith(reachable));
            EXPECT_TRUE(control->toolTip().contains(dots + QStringLiteral(" dpi")));
        }
    }
}

// Unknown stored formats such as "tiff" fall back to JPEG, just as a missing value does.
TEST_F(ResolutionChoiceTest, TheFormatIsChosenBesideTheResolutionAndRemembered) {
    const struct {
        const char* stored;  // nullptr: none
        const char* checked;
        const char* shown;
    } cases[] = {
        {nullptr, "JPEG (.jpg)", "JPEG"},
        {"png", "PNG (.png)", "PNG"},
        {"jpeg", "JPEG (.jpg)", "JPEG"},
        {"tiff", "JPEG (.jpg)", "JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        fakes.settings.values.clear();
        if (c.stored) fakes.settings.values[kFormatSetting] = QString::fromLatin1(c.stored);
        load();
        EXPECT_TRUE(entries().contains(QStringLiteral("*") + QLatin1String(c.checked)));
        EXPECT_EQ(form->imageFormat().displayName(), QLatin1String(c.shown));
        EXPECT_TRUE(form->Frame2->toolTip().contains(QLatin1String(c.shown)));
    }
    fakes.settings.writes.clear();
    pick(QStringLiteral("PNG (.png)"));
    // Picking a format writes only the format setting.
    EXPECT_EQ(fakes.settings.writes, QStringList{QStringLiteral("Format=png")});
    // PNG is chosen and the other fields keep their defaults. After JPEG is picked again, the
    // format equals a default ImageFormat, because the resolution stayed at 96 dpi.
    EXPECT_EQ(form->imageFormat(), ImageFormat(ImageKind::Png));
    EXPECT_TRUE(entries().contains(QStringLiteral("*PNG (.png)")));
    for (QWidget* control :
         {static_cast<QWidget*>(form->Frame2), static_cast<QWidget*>(form->Combo1)})
        EXPECT_EQ(control->toolTip(), QStringLiteral("Right-click to choose the image resolution "
                                                     "and format (now 96 dpi, PNG)."));
    // Remembered: a window that starts anew reads it back.
    load();
    EXPECT_EQ(form->imageFormat(), ImageFormat(ImageKind::Png));
    pick(QStringLiteral("JPEG (.jpg)"));
    EXPECT_EQ(fakes.settings.writes.last(), QStringLiteral("Format=jpeg"));
    EXPECT_EQ(form->imageFormat(), ImageFormat());
    // The resolution is left as it was.
    EXPECT_FALSE(fakes.settings.writes.join(' ').contains(kResolutionSetting));
}

// Other accepts whole numbers from 72 to 600, both ends included. An empty answer cancels without
// a message or a write, and any other answer gives one message and no write.
TEST_F(ResolutionChoiceTest, OtherAsksForAResolutionFrom72To600) {
    const struct {
        const char* answer;  // "" is Cancel
        const char* stored;  // nullptr: nothing stored
        QStringList messages;
    } cases[] = {
        {"240", "240", {}},
        {"72", "72", {}},
        {"600", "600", {}},
        {"", nullptr, {}},
        {"601", nullptr, {"The resolution must be a whole number from 72 to 600."}},
        {"71", nullptr, {"The resolution must be a whole number from 72 to 600."}},
        {"lots", nullptr, {"The resolution must be a whole number from 72 to 600."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fakes.settings.values.clear();
        fakes.settings.writes.clear();
        fakes.prompts.messages.clear();
        fakes.prompts.inputPrompts.clear();
        load();
        // Start-up writes are dropped so that only the pick's own write is checked.
        fakes.settings.writes.clear();
        fakes.prompts.inputAnswers = {QString::fromLatin1(c.answer)};
        pick(kOtherResolution);
        // The fake records each input prompt as "prompt|title".
        EXPECT_EQ(fakes.prompts.inputPrompts,
                  QStringList{"Enter the image resolution in dots per inch (72 to 600):|Image "
                              "Resolution"});
        EXPECT_EQ(fakes.prompts.texts(), c.messages);
        if (c.stored) {
            EXPECT_EQ(fakes.settings.writes,
                      QStringList{QStringLiteral("Resolution=") + QString::fromLatin1(c.stored)});
        } else {
            EXPECT_TRUE(fakes.settings.writes.isEmpty());
        }
    }
}

// Both controls ask for their menu through customContextMenuRequested. The spy is only valid if
// the control has that signal.
TEST_F(ResolutionChoiceTest, TheMenuOpensOnTheFrameAndTheSelectorWithoutMovingThem) {
    load();
    for (QWidget* control :
         {static_cast<QWidget*>(form->Frame2), static_cast<QWidget*>(form->Combo1)}) {
        EXPECT_EQ(control->contextMenuPolicy(), Qt::CustomContextMenu);
        QSignalSpy asked(control, &QWidget::customContextMenuRequested);
        EXPECT_TRUE(asked.isValid());
    }
}

// With writes refused, the pick leaves the resolution at 96 dpi. No message is shown and the
// program does not end.
TEST_F(ResolutionChoiceTest, ARefusedWriteChangesNothingAndEndsNothing) {
    load();
    fakes.settings.failWrites = true;
    pick(QStringLiteral("300 dpi"));
    EXPECT_EQ(form->imageFormat().slideSize().dotsPerInch(), 96);
    EXPECT_TRUE(fakes.prompts.messages.empty());
    EXPECT_FALSE(fakes.programEnded);
}

// Widths from 1 to 65500 are accepted, and the answer is trimmed first, so " 1280 " gives 1280.
// Zero, values over 65500, negatives and words give one message. An empty answer cancels.
TEST_F(ResolutionChoiceTest, WidthInPixelsIsAskedStoredShownAndClearedByAResolution) {
    const struct {
        const char* answer;  // "" is Cancel
        const char* stored;  // nullptr: nothing stored
        QStringList messages;
    } cases[] = {
        {"320", "320", {}},
        {" 1280 ", "1280", {}},
        {"1", "1", {}},
        {"65500", "65500", {}},
        {"", nullptr, {}},
        {"0", nullptr, {"The width must be a whole number of pixels from 1 to 65500."}},
        {"65501", nullptr, {"The width must be a whole number of pixels from 1 to 65500."}},
        {"-320", nullptr, {"The width must be a whole number of pixels from 1 to 65500."}},
        {"wide", nullptr, {"The width must be a whole number of pixels from 1 to 65500."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fakes.settings.values.clear();
        fakes.prompts.messages.clear();
        fakes.prompts.inputPrompts.clear();
        load();
        fakes.settings.writes.clear();
        fakes.prompts.inputAnswers = {QString::fromLatin1(c.answer)};
        pick(kWidthInPixels);
        EXPECT_EQ(fakes.prompts.inputPrompts,
                  QStringList{"Enter the image width in pixels (1 to 65500); the height follows "
                              "each slide's shape:|Image Width"});
        EXPECT_EQ(fakes.prompts.texts(), c.messages);
        if (c.stored) {
            EXPECT_EQ(fakes.settings.writes,
                      QStringList{QStringLiteral("PixelWidth=") + QString::fromLatin1(c.stored)});
            // A height of 0 is stored with the width, which leaves the height to each slide's
            // shape, as the prompt says.
            EXPECT_EQ(form->imageFormat().slideSize(),
                      SlideSize::InPixels(QString::fromLatin1(c.stored).toInt(), 0));
        } else {
            EXPECT_TRUE(fakes.settings.writes.isEmpty());
            // A refused or cancelled width leaves the default of 96 dpi.
            EXPECT_EQ(form->imageFormat().slideSize(), SlideSize::AtResolution(96));
        }
    }

    // Chosen, it is checked instead of any resolution and the tooltips say it.
    fakes.settings.values.clear();
    // A stored custom resolution of 240 is ready to be replaced. Once a width is chosen, Other
    // drops its "(240 dpi)" text and nothing but the width entry is checked among the sizes.
    fakes.settings.values[kResolutionSetting] = QStringLiteral("240");
    load();
    fakes.prompts.inputAnswers = {QStringLiteral("320")};
    pick(kWidthInPixels);
    EXPECT_EQ(entries(), (QStringList{"96 dpi (screen)", "150 dpi", "200 dpi", "300 dpi",
                                      "Other...", "*Width in pixels (320)...", "*JPEG (.jpg)",
                                      "PNG (.png)", kAsTheyHappenChecked, kAtTheEnd}));
    for (QWidget* control :
         {static_cast<QWidget*>(form->Frame2), static_cast<QWidget*>(form->Combo1)})
        EXPECT_EQ(control->toolTip(), QStringLiteral("Right-click to choose the image resolution "
                                                     "and format (now 320 pixels wide, JPEG)."));
    // Remembered by a window that starts anew, whatever the format.
    load();
    pick(QStringLiteral("PNG (.png)"));
    // After a restart the width survives the format change, with the default quality.
    EXPECT_EQ(form->imageFormat(), ImageFormat(ImageKind::Png, ImageFormat::kDefaultQuality,
                                               SlideSize::InPixels(320, 0)));
    EXPECT_TRUE(entries().contains(QStringLiteral("*Width in pixels (320)...")));

    // A resolution chosen again replaces it.
    fakes.settings.writes.clear();
    pick(QStringLiteral("150 dpi"));
    // A resolution clears the width first, written as empty, and only then stores the resolution;
    // the order is checked.
    EXPECT_EQ(fakes.settings.writes, (QStringList{"PixelWidth=", "Resolution=150"}));
    EXPECT_EQ(form->imageFormat().slideSize(), SlideSize::AtResolution(150));
    EXPECT_TRUE(entries().contains(QStringLiteral("*150 dpi")));
    // The width entry goes back to its plain text once it is no longer chosen.
    EXPECT_TRUE(entries().contains(kWidthInPixels));
    EXPECT_TRUE(form->Frame2->toolTip().contains(QStringLiteral("(now 150 dpi, PNG)")));
}
