// The real boxes, read while they are open.
#include "platform/widget_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace slidevane;

TEST(WidgetPrompts, ANoticeShowsItsDetailAsTheBoxsSecondLine) {
    QString text, detail;
    QMessageBox::Icon icon = QMessageBox::Warning;
    // Read and closed from the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        detail = box->informativeText();
        icon = box->icon();
        box->accept();
    });
    WidgetPrompts prompts;
    prompts.notice(QStringLiteral("Done."), QStringLiteral("412 images, 3 files with problems"));
    EXPECT_EQ(text, QStringLiteral("Done."));
    EXPECT_EQ(detail, QStringLiteral("412 images, 3 files with problems"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}
