// The "Image Option" dialog, shown through prompts that drive it like a user would.
#include "export/image_option_dialog.h"

#include "common/failure.h"
#include "platform/face_colour.h"
#include "platform/file_system.h"
#include "support/fakes.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Each test gets a fresh program folder, so HAND-M.CUR exists only when a test writes it.
class ImageOptionDialog : public ::testing::Test {
  protected:
    // Shows a fresh dialog, as the save job does, with `user` acting on it.
    void showDialog(std::function<void(Form2&)> user) {
        // FakePrompts runs this callback in place of a user when showModal is called. It first
        // records how the two options stood at opening, then lets `user` act.
        prompts.onModal = [&](QDialog& dialog) {
            auto& form = dynamic_cast<Form2&>(dialog);
            openedWithTopToBottom.push_back(form.Option1->isChecked() &&
                                            !form.Option2->isChecked());
            user(form);
        };
        // The dialog writes the chosen layout back into imageLayout, which the tests read after
        // the dialog has closed.
        Form2 dialog(imageLayout, prompts, fs, programFolder.path());
        prompts.showModal(dialog);
    }

    static void pressOk(Form2& form) { QTest::mouseClick(form.PushButton1, Qt::LeftButton); }
    static void chooseLeftToRight(Form2& form) {
        // The click lands 8 pixels in from the left edge at half the height, inside the button.
        // The checks confirm that choosing one option clears the other.
        QTest::mouseClick(form.Option2, Qt::LeftButton, {}, QPoint(8, form.Option2->height() / 2));
        EXPECT_TRUE(form.Option2->isChecked());
        EXPECT_FALSE(form.Option1->isChecked());
    }

    QTemporaryDir programFolder;
    FakePrompts prompts;
    LocalFileSystem fs;
    qint16 imageLayout = 1;  // the save job sets 1 before the dialog
    std::vector<bool> openedWithTopToBottom;
};

TEST_F(ImageOptionDialog, ChoicesGiveTheLayoutValue) {
    const struct {
        const char* name;
        qint16 before;
        std::function<void(Form2&)> user;
        qint16 after;
    } cases[] = {
        {"OK untouched", 7, pressOk, 1},
        {"Left to Right then OK", 1,
         [](Form2& f) {
             chooseLeftToRight(f);
             pressOk(f);
         },
         2},
        {"Left to Right then Top to Bottom then OK", 1,
         [](Form2& f) {
             chooseLeftToRight(f);
             QTest::mouseClick(f.Option1, Qt::LeftButton, {}, QPoint(8, f.Option1->height() / 2));
             pressOk(f);
         },
         1},
        {"closed without OK after Left to Right", 1,
         [](Form2& f) {
             chooseLeftToRight(f);
             f.close();
         },
         1},
        {"closed without OK keeps whatever was there", 2, [](Form2& f) { f.reject(); }, 2},
    };
    // OK with nothing touched writes 1 even from a starting 7, because the dialog opens on Top to
    // Bottom whatever the stored value. Closing or rejecting without OK writes nothing, even after
    // Left to Right was chosen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        imageLayout = c.before;
        // Each case shows a new dialog that starts from the case's own value.
        showDialog(c.user);
        EXPECT_EQ(imageLayout, c.after);
    }
    // No case may show any message.
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ImageOptionDialog, EveryShowingOpensWithTopToBottomSelected) {
    showDialog([](Form2& f) {
        chooseLeftToRight(f);
        pressOk(f);
    });
    EXPECT_EQ(imageLayout, 2);
    imageLayout = 1;  // the next job
    showDialog([](Form2& f) { f.close(); });
    EXPECT_EQ(imageLayout, 1);
    // The second showing opens on Top to Bottom although the first ended on Left to Right, so no
    // choice is carried between showings.
    EXPECT_EQ(openedWithTopToBottom, (std::vector<bool>{true, true}));
    EXPECT_EQ(prompts.modalCount, 2);
}

TEST_F(ImageOptionDialog, OkClosesTheDialog) {
    bool visibleAfterOk = true;
    showDialog([&](Form2& f) {
        pressOk(f);
        // Visibility is read inside the callback, straight after the click, so the click itself
        // must close the dialog.
        visibleAfterOk = f.isVisible();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    EXPECT_FALSE(visibleAfterOk);
}

TEST_F(ImageOptionDialog, LooksAsDesigned) {
    Form2 form(imageLayout, prompts, fs, programFolder.path());
    EXPECT_EQ(form.windowTitle(), "Image Option");
    // At 15 twips per pixel (96 dots per inch), 3705 / 15 = 247 and 1215 / 15 = 81.
    EXPECT_EQ(form.size(), QSize(247, 81));  // 3705 x 1215 twips
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().family(), "Arial");
    EXPECT_EQ(form.font().pointSize(), 9);
    EXPECT_TRUE(form.font().bold());

    const struct {
        QWidget* control;
        QString caption;
        QRect geometry;
    } controls[] = {
        {form.Option1, "Top to Bottom ", {9, 12, 109, 28}},
        {form.Option2, "Left to Right", {129, 12, 109, 28}},
        {form.PushButton1, "OK", {9, 45, 231, 27}},  // 400 twips are 26.67 pixels
    };
    // Each control's geometry, caption and bold font are checked. The trailing space in "Top to
    // Bottom " is part of the expected caption.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(c.control->geometry(), c.geometry);
        const auto* button = qobject_cast<QAbstractButton*>(c.control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_TRUE(c.control->font().bold());
    }
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_FALSE(form.Option2->isChecked());
    // Tab order runs from Top to Bottom to Left to Right, then to OK.
    EXPECT_EQ(form.Option1->nextInFocusChain(), form.Option2);
    EXPECT_EQ(form.Option2->nextInFocusChain(), form.PushButton1);

    // Face colour on the dialog and the option buttons; the push button keeps its own.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    EXPECT_EQ(form.palette().color(QPalette::Window), face);
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_EQ(form.Option1->palette().color(QPalette::Window), face);
    EXPECT_TRUE(form.Option1->autoFillBackground());
    EXPECT_TRUE(form.Option2->autoFillBackground());
    EXPECT_FALSE(form.PushButton1->autoFillBackground());
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_TRUE(prompts.messages.empty());
}

// A cursor file: an icon file whose type word says cursor and whose first entry holds the hot
// spot where an icon keeps planes and bit count.
void writeCursorFile(const QString& fileName, QPoint hotSpot) {
    // A 32 x 32 transparent picture with a black diagonal from (4, 4) to (27, 27), saved first as
    // an ordinary icon.
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::transparent);
    for (int i = 4; i < 28; ++i) hand.setPixel(i, i, qRgba(0, 0, 0, 255));
    QImageWriter writer(fileName, "ico");
    ASSERT_TRUE(writer.write(hand)) << writer.errorString().toStdString();
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    // The icon header is three 16-bit words, so the first entry starts at offset 6 and its planes
    // and bit-count words sit at 10 and 12. Type 2 marks a cursor. Each hot-spot value is written
    // little-endian with a zero high byte, so coordinates up to 255 fit.
    data[2] = 2;
    data[10] = static_cast<char>(hotSpot.x());
    data[11] = 0;
    data[12] = static_cast<char>(hotSpot.y());
    data[13] = 0;
    // The patched bytes have the same length, so writing them from the start replaces the whole
    // file.
    file.seek(0);
    file.write(data);
}

TEST_F(ImageOptionDialog, HandPointerOverOkWhenThePointerFileIsPresent) {
    {
        // Without the cursor file, no pointer is loaded and the button's cursor is never set.
        Form2 without(imageLayout, prompts, fs, programFolder.path());
        EXPECT_FALSE(without.customPointer().has_value());
        EXPECT_FALSE(without.PushButton1->testAttribute(Qt::WA_SetCursor));
    }
    writeCursorFile(programFolder.filePath("HAND-M.CUR"), QPoint(5, 3));
    Form2 with(imageLayout, prompts, fs, programFolder.path());
    ASSERT_TRUE(with.customPointer().has_value());
    // The hot spot patched into the file reaches both the loaded pointer and the button's cursor.
    EXPECT_EQ(with.customPointer()->hotSpot(), QPoint(5, 3));
    EXPECT_EQ(with.PushButton1->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(with.PushButton1->cursor().hotSpot(), QPoint(5, 3));
    EXPECT_FALSE(with.testAttribute(Qt::WA_SetCursor));  // the background keeps the default
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ImageOptionDialog, UnreadablePointerFileIsReportedAtLine106) {
    QFile bad(programFolder.filePath("HAND-M.CUR"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no cursor here");
    bad.close();
    // Construction goes on after the bad file. Exactly one failure message is shown, naming the
    // form's load routine, and no custom pointer is kept.
    Form2 form(imageLayout, prompts, fs, programFolder.path());
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(
        prompts.failureTexts()[0].contains("in Pelmora2021/08/31.Form2.Form_Load at line 106"));
    EXPECT_FALSE(form.customPointer().has_value());
}

}  // namespace
