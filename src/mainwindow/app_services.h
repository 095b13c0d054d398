#pragma once

#include <QString>

#include <functional>

namespace slidevane {

class Clipboard;
class Dialogs;
class EventLoop;
class FileSystem;
class PresentationEngine;
class Prompts;
class Settings;
class Shell;
class SkinFramework;

// The collaborators the windows are built with; the real ones in the program, fakes in tests.
struct AppServices {
    PresentationEngine& engine;
    Clipboard& clipboard;
    Prompts& prompts;
    FileSystem& fs;
    EventLoop& events;
    Settings& settings;
    Dialogs& dialogs;
    Shell& shell;
    // The skin component the window's look is handed to.
    SkinFramework& skin;
    // Ends the program at once: the office processes go first, then the process, without any
    // further event handler.
    std::function<void()> endProgram;
    // The folder of the executable, where the optional files live.
    QString programFolder;
    // The program's private folder for what a job keeps between two steps; empty: the job
    // makes its own in the temporary folder.
    QString scratchFolder = {};
};

}  // namespace slidevane
