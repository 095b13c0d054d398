#pragma once

#include <QString>

// Where the settings are stored and the names they are stored under. Users' stored settings
// carry these names, so they never change.
namespace slidevane::settings_key {

// The store: organization and section (on Linux the file Kestrova.conf, group Slidevane).
inline const QString kOrganization = QStringLiteral("Kestrova");
inline const QString kSection = QStringLiteral("Slidevane");

// The chosen save option, as the selector's index.
inline const QString kCombo = QStringLiteral("Combo");
// The output folder, as its box shows it.
inline const QString kFolder = QStringLiteral("Folder");
// The folder of the last files added through the file dialog, where it opens next time.
inline const QString kLastFileFolder = QStringLiteral("LastFileFolder");
// "Add All Files In Folder": the extension last asked for, and the folder last picked.
inline const QString kExtension = QStringLiteral("Extension");
inline const QString kLastFolder = QStringLiteral("LastFolder");
// The sample files, scrambled.
inline const QString kSnapshot = QStringLiteral("Snapshot");
// The image resolution in dots per inch.
inline const QString kResolution = QStringLiteral("Resolution");
// A width in pixels the images are made at instead of the resolution; empty: the resolution.
inline const QString kPixelWidth = QStringLiteral("PixelWidth");
// The kind of image file written, by its name ("jpeg", "png").
inline const QString kFormat = QStringLiteral("Format");
// When a window job shows its problems: "AsTheyHappen" (a box each) or "AtTheEnd" (one list).
inline const QString kShowProblems = QStringLiteral("ShowProblems");
// How many offices work at once; anything but a number from 1 up leaves it to the machine.
inline const QString kOffices = QStringLiteral("Offices");

// The extension taken from folders until another is asked for (the command line's too).
inline const QString kDefaultExtension = QStringLiteral("ppt*");

}  // namespace slidevane::settings_key
