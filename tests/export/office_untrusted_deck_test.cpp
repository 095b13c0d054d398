// A deck that links content by URL: the save job draws it without the office fetching anything,
// whether the office runs in its sandbox (no network) or, without one, on its hardened profile.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/counting_http_server.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/office_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// A plain red picture, which the slide would show if the office fetched it.
QByteArray redPicture() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The profile comes before the window that uses it.
struct NewProfile {
    // A new profile, which knows nothing of what earlier offices were told.
    OfficeSettings settings(bool sandboxed) const {
        OfficeSettings s;
        s.sandbox = sandboxed;
        s.keptProfile = profile.filePath(QStringLiteral("office-profile"));
        return s;
    }
    QTemporaryDir profile;
};

class OfficeUntrustedDeck : public ::testing::TestWithParam<bool>,
                            protected NewProfile,
                            protected OfficeWindow {
  protected:
    OfficeUntrustedDeck() : OfficeWindow(settings(GetParam())) {
        form->Text3->setText(out.path() + QLatin1Char('/'));
    }
    void run(const QString& deck) { runJob(option::EachSlide, {deck}); }

    QTemporaryDir decks;
    QTemporaryDir out;
};

TEST_P(OfficeUntrustedDeck, ALinkedPictureAndAHyperlinkReachNoServerAndTheSlideIsSaved) {
    CountingHttpServer server(redPicture());
    ASSERT_TRUE(server.listening());
    DeckDesign design;
    design.inches = {10.0, 7.5};
    SlideDesign slide;
    slide.background = QColor(0x20, 0x40, 0xa0);
    slide.title = QStringLiteral("Linked");
    slide.linkedPicture = {5.0, 3.0, 3.0, 3.0};
    slide.linkedPictureUrl = server.url(QStringLiteral("/picture.png"));
    slide.hyperlinkUrl = server.url(QStringLiteral("/page.html"));
    design.slides = {slide};
    // Written as is: converting it would have an office fetch the picture.
    const QString deck =
        buildDeck(decks.path(), QStringLiteral("linked"), design, DeckFormat::Fodp);

    run(deck);
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    EXPECT_EQ(server.connections(), 0) << server.requests().join(QLatin1Char(' ')).toStdString();
    const QImage image(out.filePath(QStringLiteral("linked_Slide1.jpg")));
    ASSERT_EQ(image.size(), QSize(960, 720));
    // Where the picture would be (below the frame's own caption, the link in red), no red of
    // the server's.
    const QColor middle = image.pixelColor(fixtures::toPixels({7.0, 5.5}));
    EXPECT_FALSE(closeColour(middle, Qt::red, 60)) << middle.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(OfficeSandbox, OfficeUntrustedDeck, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Sandboxed" : "HardenedProfileOnly";
                         });

}  // namespace
