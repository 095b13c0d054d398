#pragma once

#include "commandline/job_progress.h"
#include "export/image_format.h"
#include "export/save_options.h"
#include "platform/settings_keys.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace slidevane {

// One share of a job's files, so that a job can be split over many runs: file i of the job's
// list (folders walked, in order) belongs to shard i mod count. Every file is then in exactly one
// shard, decided by the list alone, and a tree of many decks spreads evenly.
struct Shard {
    qint64 index = 0;
    qint64 count = 1;

    bool takes(qsizetype file) const { return file % count == index; }
};

// One job asked for on the command line:
//   slidevane [options] FILE_OR_FOLDER... --output DIR
struct CommandLineJobRequest {
    QStringList inputs;  // files and folders, in the order given
    // Files that name more inputs, one a line ("-": standard input); theirs follow `inputs`, list
    // by list.
    QStringList fileLists;
    QString outputFolder;  // as given
    SaveOption save = SaveOption::EachSlide;
    qint16 slide = 0;        // for XSlide (--slide N)
    qint16 imageLayout = 1;  // for AllSlidesAsOne: 1 top to bottom, 2 left to right
    // --format, --quality, and --resolution or --width and --height; JPEG at quality 100 and
    // 96 dpi by default.
    ImageFormat format;
    // Files of folders: "*." + extension, as "Add All Files In Folder" takes them.
    QString extension = settings_key::kDefaultExtension;
    // Images of a file found in a folder go to the same sub-folder of the output folder as the
    // file has below that folder.
    bool keepFolders = false;
    // Every failure report, instead of the first of each file.
    bool verbose = false;
    // Offices working at once; 0: as many as the machine's cores and memory serve.
    int offices = 0;
    // The share of the files this run saves.
    Shard shard;
    // Decks whose images an earlier run saved are left as they are, without being opened.
    bool skipExisting = false;
    ProgressOutput progress = ProgressOutput::Terminal;
    // --hidden skip: hidden slides get no image (the others keep their numbers).
    bool skipHidden = false;
    // --manifest FILE: the JSON record of every deck and slide; empty: none.
    QString manifest;
    // --fonts: a line for each font family of a deck that is not drawn in itself.
    bool fonts = false;
};

// What the arguments ask for.
struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::UsageError;
    CommandLineJobRequest job;  // for Run
    QString problem;            // for UsageError: what is wrong, in a few words
};

// Reads the arguments (without the program name). Options and files may come in any order;
// "--" ends the options, so that a file name may begin with "-". An option's value follows it
// as the next argument or after "=".
CommandLine ParseCommandLine(const QStringList& arguments);

// The help text: the usage line, the options and the exit statuses.
QString CommandLineUsage();

// What a usage error prints: the problem, and where the help is, as two lines; the whole help
// would scroll the one useful line away. Without the final line end.
QString UsageErrorText(const QString& problem);

}  // namespace slidevane
