#pragma once

#include "commandline/command_line.h"
#include "export/powerpoint.h"

#include <QString>

#include <functional>

namespace slidevane {

class ConsolePrompts;

// What a job from the command line works with. `services.prompts` is where its reports go.
struct CommandLineServices {
    ExportServices services;
    ConsolePrompts& prompts;
    // One line on standard error.
    std::function<void(const QString&)> writeLine;
    // Whether standard error is a terminal, where progress is shown.
    bool progressShown = false;
};

// Exit statuses.
inline constexpr int kExitAllSaved = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs one save job without a window, on the same export procedures as "Start Saving": the
// files in the order given, each folder replaced by its files (walked as "Add All Files In
// Folder" walks one, with the request's extension). Returns the exit status: 0 when every file
// gave its images, 1 when a failure was reported or a file gave none, 2 when the output folder
// cannot be made. Without a resolution in the request the slides are drawn at 96 dpi, whatever
// the window chose, so that a script gives the same images on every account. Needs a QApplication
// (the exports' picture boxes are widgets never shown).
int RunCommandLineJob(const CommandLineServices& services, const CommandLineJobRequest& request);

}  // namespace slidevane
