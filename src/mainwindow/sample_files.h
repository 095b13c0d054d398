#pragma once

#include <QString>

class QTreeWidget;

namespace slidevane {

class EventLoop;
class FileSystem;
class Form1;
class Settings;

// The key the sample list is scrambled with (settings_key::kSnapshot).
inline const QString kSnapshotKey = QStringLiteral("tidewick");

// The question asked after loading the samples.
inline const QString kOpenSampleFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The sample folder with its trailing separator.
QString SampleFolderPath(const QString& programFolder);

// Shifts every Windows-1252 character up by the key's character codes, wrapping past 255.
// A character without a Windows-1252 form is kept as it is: no scrambled character can equal
// it, so the way back recognises it and the round trip holds for any text. Yields once per
// character; Failure 6 for texts longer than 32767 characters.
QString ScrambleText(const QString& text, const QString& key, EventLoop& events);
QString UnscrambleText(const QString& text, const QString& key, EventLoop& events);

// Records the files of the sample folder, scrambled, under "Snapshot".
void BuildSampleSnapshot(Settings& settings, FileSystem& fs, EventLoop& events,
                         const QString& programFolder);

// Whether the recorded sample list is this program's: every file of it lies in the sample folder
// beside the running program and one at least still exists. A list recorded by a program in
// another folder (a build tree, before the program was installed) or emptied is recorded anew.
bool SampleSnapshotIsCurrent(Settings& settings, FileSystem& fs, EventLoop& events,
                             const QString& programFolder);

// Whether some entry's text equals `text` exactly. Examines every entry.
bool ListHasEntry(const QTreeWidget& list, const QString& text);

// Adds the recorded sample files that still exist and are not listed yet, then offers to open
// the sample folder.
void LoadSampleFiles(Form1& form);

}  // namespace slidevane
