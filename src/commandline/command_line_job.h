#pragma once

#include "commandline/command_line.h"
#include "export/powerpoint.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace slidevane {

class ConsolePrompts;
class TerminalStatus;
class JobManifest;

// All of the process's standard input, up to its end; none when it cannot be read.
std::optional<QByteArray> ReadStandardInput();

// What a job from the command line works with. `services.prompts` is where its reports go.
struct CommandLineServices {
    ExportServices services;
    ConsolePrompts& prompts;
    // One line on standard error.
    std::function<void(const QString&)> writeLine;
    // Where the progress line is drawn when standard error is a terminal; none when it is not.
    TerminalStatus* terminal = nullptr;
    // Where "--files-from -" reads its list.
    std::function<std::optional<QByteArray>()> readStandardInput = ReadStandardInput;
    // Where the job records its decks (--manifest), made by the caller so that a signal can
    // have it written; none without --manifest.
    JobManifest* manifest = nullptr;
};

// Exit statuses.
inline constexpr int kExitAllSaved = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs one save job without a window, on the same export procedures as "Start Saving": the
// files in the order given, then those of the file lists, each folder replaced by its files
// (walked as "Add All Files In Folder" walks one, with the request's extension); of those, the
// request's shard. Returns the exit status: 0 when every file gave its images (a shard without
// files included), 1 when a failure was reported or a file gave none, 2 when a file list cannot
// be read or the output folder cannot be made. Without a resolution in the request the slides are
// drawn at 96 dpi, whatever the window chose, so that a script gives the same images on every
// account. Needs a QApplication (the exports' picture boxes are widgets never shown).
int RunCommandLineJob(const CommandLineServices& services, const CommandLineJobRequest& request);

}  // namespace slidevane
