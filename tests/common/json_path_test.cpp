// Paths in JSON records: readable by any parser, and every byte of the name recoverable.
#include "common/json_path.h"
#include "common/paths.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace slidevane;

// Each case turns the bytes into a path, writes it into a record as compact JSON, parses that text
// back with Qt's own parser, and then checks three things: the readable "path" value, whether
// "path_bytes" was added, and that JsonPath followed by PathBytes gives back the exact input
// bytes.
TEST(JsonPath, AnyNameSurvivesAParserAndReadsBackToItsOwnBytes) {
    const struct {
        const char* what;
        QByteArray bytes;
        const char* shown;
        // Whether the record must carry a "path_bytes" entry; only the cases whose shown text
        // differs from their input bytes set it.
        bool withBytes;
    } cases[] = {
        {"plain", "/decks/talk.pptx", "/decks/talk.pptx", false},
        {"UTF-8", "/d/\xce\x95\xce\xbb \"q\" \\.pptx", "/d/\xce\x95\xce\xbb \"q\" \\.pptx", false},
        {"control characters", "/d/a\nb\tc\x7f.odp", "/d/a\nb\tc\x7f.odp", false},
        {"Latin-1 byte", "/d/caf\xe9.pptx", "/d/caf\xef\xbf\xbd.pptx", true},
        {"cut UTF-8", "/d/\xe2\x82.pptx", "/d/\xef\xbf\xbd\xef\xbf\xbd.pptx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = PathFromBytes(c.bytes);
        QJsonObject record;
        PutJsonPath(record, QStringLiteral("path"), path);
        const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
        // A parse error means the written text was not valid JSON, so the text is printed to show
        // the offending record.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text.constData();
        EXPECT_EQ(parsed.object().value("path").toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(parsed.object().contains("path_bytes"), c.withBytes);
        EXPECT_EQ(PathBytes(JsonPath(parsed.object(), QStringLiteral("path"))), c.bytes);
    }
}
