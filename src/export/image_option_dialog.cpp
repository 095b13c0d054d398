/*
 * Builds the fixed-size "Image Option" window with two radio buttons and an OK button placed in
 * twips, then runs Form_Load to apply the face colour, the icon and, when its file exists, the
 * hand pointer. OK writes 1 or 2 into the caller's imageLayout, through the reference held since
 * construction, and closes the dialog. Each step runs under a Procedure made from prompts_ and the
 * method's tag, with its own step number.
 */
#include "export/image_option_dialog.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/procedure.h"
#include "common/units.h"
#include "platform/face_colour.h"
#include "platform/file_helpers.h"
#include "platform/pointer_file.h"
#include "platform/program_icon.h"

#include <QPushButton>
#include <QRadioButton>

namespace slidevane {

Form2::Form2(qint16& imageLayout, Prompts& prompts, FileSystem& fs, QString programFolder,
             QWidget* parent)
    : QDialog(parent),
      imageLayout_(imageLayout),
      prompts_(prompts),
      fs_(fs),
      programFolder_(std::move(programFolder)) {
    setWindowTitle(QStringLiteral("Image Option"));
    // Sizes and positions are in twips, turned into pixels; the window cannot be resized.
    setFixedSize(TwipsToPixels(3705), TwipsToPixels(1215));
    setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    // The designed background is white; loading gives it the face colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    Option1 = new QRadioButton(QStringLiteral("Top to Bottom "), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(TwipsRect(135, 180, 1635, 420));
    // A fresh dialog starts on top to bottom. The two buttons share this parent, so exactly one
    // stays checked and OK always writes a value.
    Option1->setChecked(true);
    Option2 = new QRadioButton(QStringLiteral("Left to Right"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(TwipsRect(1935, 180, 1635, 420));
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(TwipsRect(135, 675, 3465, 400));
    PushButton1->setAutoDefault(false);
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, PushButton1);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });

    // Must come after the widgets exist, since loading sets the cursor on PushButton1.
    Form_Load();
}

void Form2::Form_Load() {
    Procedure p(prompts_, tags::Form2_Form_Load);
    p.run(100, [&] { ApplyFaceColour(*this); });
    p.run(102, [&] { setWindowIcon(ProgramIcon()); });
    const QString handFile = HandPointerPath(programFolder_);
    // Without the pointer file, customPointer_ stays empty and OK keeps the default pointer.
    if (p.test(104, [&] { return PathExists(fs_, handFile); })) {
        p.run(106, [&] {
            customPointer_ = LoadPointerFile(handFile);
            // Over the OK button the hand shows; the background keeps the default pointer.
            PushButton1->setCursor(*customPointer_);
        });
    }
}

void Form2::PushButton1_Click() {
    Procedure p(prompts_, tags::Form2_PushButton1_Click);
    // Writes into the caller's variable; only OK gets here, so closing the window leaves it
    // untouched.
    if (p.test(100, [&] { return Option1->isChecked(); }))
        p.run(102, [&] { imageLayout_ = 1; });
    else if (p.test(104, [&] { return Option2->isChecked(); }))
        p.run(106, [&] { imageLayout_ = 2; });
    // Accepted only after the value is stored, so a caller that reads imageLayout after showModal
    // sees the new choice.
    p.run(108, [&] { accept(); });
}

}  // namespace slidevane
