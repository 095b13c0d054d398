// The per-user settings store over QSettings.
#include "common/failure.h"
#include "mainwindow/sample_files.h"
#include "platform/settings.h"
#include "support/fakes.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

// A fresh temporary folder has no store file yet, so each read gets back the default passed to it,
// the empty QString included.
TEST(SettingsStore, AbsentKeysGiveTheirDefault) {
    QTemporaryDir temp;
    NativeSettings store(temp.filePath(QStringLiteral("Kestrova.conf")));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Combo"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Snapshot"), QStringLiteral("False")),
              QStringLiteral("False"));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("LastFolder"), QString()), QString());
}

// The reader is made before any write and never remade, so it sees each value only if WriteSetting
// puts it in the file before returning.
TEST(SettingsStore, WritesReachTheFileAtOnceUnderTheSection) {
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("Kestrova.conf"));
    NativeSettings writer(file);
    NativeSettings reader(file);  // another running copy of the program
    const struct {
        const char* key;
        QString value;
    } cases[] = {
        {"Combo", QStringLiteral("4")},
        {"Folder", QStringLiteral("/home/u/My Slides, 2024/")},
        {"Extension", QStringLiteral("ppt*")},
        {"LastFolder", QStringLiteral("/home/u/Παρουσιάσεις/幻灯片")},
        {"Folder", QString()},  // present but empty: the empty text, not the default
    };
    // The cases run in order against one file, so the second "Folder" overwrites the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        writer.WriteSetting(key, c.value);
        EXPECT_EQ(reader.ReadSetting(key, QStringLiteral("default")), c.value);
        // A plain QSettings in the same native format reads the raw key under its section, so the
        // check covers the layout in the file and not just NativeSettings agreeing with itself.
        QSettings onDisk(file, QSettings::NativeFormat);
        EXPECT_EQ(onDisk.value(QStringLiteral("Slidevane/") + key).toString(), c.value);
    }
}

// The sample list mixes non-Latin text with '=', ';', '\\', '"' and '#', characters an INI-style
// file must quote or escape, and the second text holds every code from 1 to 255 as a Latin-1
// character.
TEST(SettingsStore, AScrambledSampleListSurvivesTheFile) {
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("Kestrova.conf"));
    FakeEventLoop events;
    const QString list =
        QStringLiteral("/opt/Ωμέγα 汉字/Samples/a b.pptx|/opt/x=y;z\\\"q\"/Samples/#1.pptx");
    QString everyCode;
    for (int code = 1; code <= 255; ++code) everyCode += QChar(code);
    for (const QString& plain : {list, everyCode}) {
        const QString scrambled = ScrambleText(plain, kSnapshotKey, events);
        // One new NativeSettings writes and another reads, so the value can only come back through
        // the file.
        NativeSettings(file).WriteSetting(QStringLiteral("Snapshot"), scrambled);
        EXPECT_EQ(NativeSettings(file).ReadSetting(QStringLiteral("Snapshot"), QString()),
                  scrambled);
    }
}

// Only Qt's own placement of the user-scope file for this organization name is checked; no
// NativeSettings is made here.
TEST(SettingsStore, TheProgramsStoreIsKestrovaInTheUsersConfiguration) {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Kestrova"));
    EXPECT_TRUE(store.fileName().endsWith(QStringLiteral("/Kestrova.conf")));
}

TEST(SettingsStore, AStoreThatCannotBeWrittenFails) {
    QTemporaryDir temp;
    // A plain file takes the name the store's folder needs, so the folder can't be created and the
    // write has to raise fail::PermissionDenied.
    QFile blocker(temp.filePath(QStringLiteral("not a folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    NativeSettings store(temp.filePath(QStringLiteral("not a folder/Kestrova.conf")));
    try {
        store.WriteSetting(QStringLiteral("Combo"), QStringLiteral("1"));
        ADD_FAILURE() << "the write did not fail";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), fail::PermissionDenied);
    }
}
