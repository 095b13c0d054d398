// The font replacement table written into the office's profile before it starts.
#include "platform/office/font_replacements.h"
#include "platform/office/font_match.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;

namespace {

// The registry file's place inside a profile; each test appends it to a temporary profile folder.
const QString kFile = QStringLiteral("/user/registrymodifications.xcu");

// Gives an empty array when the file cannot be opened, so a file that was never written compares
// as empty.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, since a new profile has no user folder yet.
void write(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file as the office would leave it: one unrelated setting that must survive, and an earlier
// font pair naming Old Font that must be replaced.
const QByteArray kOfficeFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"CrashReport\" "
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Font/Substitution/FontPairs\"><node "
    "oor:name=\"_0\" oor:op=\"replace\"><prop oor:name=\"ReplaceFont\" "
    "oor:op=\"fuse\"><value>Old Font</value></prop></node></item>\n"
    "</oor:items>\n";

}  // namespace

// Writing twice must give identical bytes, which shows the second write replaces its own earlier
// table rather than adding another next to it.
TEST(FontReplacements, TheTableTakesThePlaceOfAnyEarlierOneAndKeepsTheRest) {
    const struct {
        const char* name;
        QByteArray before;  // empty: no file yet
    } cases[] = {{"new profile", QByteArray()}, {"profile the office wrote", kOfficeFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir profile;
        if (!c.before.isEmpty()) write(profile.path() + kFile, c.before);
        ASSERT_TRUE(WriteFontReplacements(profile.path()));
        const QByteArray once = read(profile.path() + kFile);
        ASSERT_TRUE(WriteFontReplacements(profile.path()));
        const QByteArray twice = read(profile.path() + kFile);
        EXPECT_EQ(once, twice);
        EXPECT_TRUE(twice.startsWith("<?xml"));
        EXPECT_TRUE(twice.trimmed().endsWith("</oor:items>"));
        EXPECT_FALSE(twice.contains("Old Font"));
        // CrashReport is present only when the file held it before, so earlier items are kept and
        // nothing else is invented.
        EXPECT_EQ(twice.contains("CrashReport"), !c.before.isEmpty());
        EXPECT_TRUE(twice.contains("<prop oor:name=\"Replacement\" oor:op=\"fuse\"><value>true"));
        for (const auto& [font, replacement] : FontReplacements()) {
            // Each font's pair must appear exactly once. A count of 2 would mean the table was
            // written twice; a count of 0 would mean the pair is missing or laid out differently.
            const QByteArray pair = "<value>" + font.toUtf8() +
                                    "</value></prop><prop "
                                    "oor:name=\"SubstituteFont\" oor:op=\"fuse\"><value>" +
                                    replacement.toUtf8() + "</value>";
            EXPECT_EQ(twice.count(pair), 1) << font.toStdString();
        }
    }
}

// A file that is not XML makes the write return false and stays byte for byte as it was, rather
// than being overwritten.
TEST(FontReplacements, AFileThatIsNotTheOfficesIsLeftAlone) {
    QTemporaryDir profile;
    write(profile.path() + kFile, "not xml at all");
    EXPECT_FALSE(WriteFontReplacements(profile.path()));
    EXPECT_EQ(read(profile.path() + kFile), QByteArray("not xml at all"));
}

// A replacement that is not installed would leave the office to its fallback after all.
TEST(FontReplacements, EveryReplacementIsInstalled) {
    const FontMatch fonts;
    for (const FontReplacement& entry : FontReplacementTable()) {
        // FontMatch must report an exact match for every replacement. The message names the
        // entry's package so the missing font can be installed.
        EXPECT_EQ(fonts.use(entry.replacement).kind, FontUse::Kind::Exact)
            << entry.replacement.toStdString() << " (for " << entry.font.toStdString()
            << ") is not installed: install the Debian package " << entry.package.toStdString();
        // Every table entry must carry a non-empty reason.
        EXPECT_FALSE(entry.why.isEmpty()) << entry.font.toStdString();
    }
}
