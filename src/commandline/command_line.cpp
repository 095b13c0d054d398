/*
 * Turns an argument list into a CommandLine: a Run job, Help, Version, or a UsageError that
 * carries the message to show. ParseCommandLine walks the arguments once. It takes values either
 * as NAME=VALUE or from the next argument and gathers the remaining arguments as inputs. Checks
 * that involve several options run after the loop: pixel bounds that depend on the format, quality
 * with a lossless format, and a required output and input. UsageErrorText wraps a problem for
 * display, and CommandLineUsage returns the help text.
 */
#include "commandline/command_line.h"

#include "export/image_resolution.h"

#include <limits>
#include <utility>

namespace slidevane {

namespace {

// More would only compete for the same cores and memory.
constexpr int kMostOfficesAsked = 32;

// The job inside the result stays at its defaults; only the action and problem matter.
CommandLine usageError(const QString& problem) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.problem = problem;
    return line;
}

// A slide number: a whole number from 1 to 32767.
std::optional<qint16> slideNumber(const QString& text) {
    bool ok = false;
    // Spaces around the number are allowed. "0", "32768" and "x" give nullopt; the upper bound is
    // the range of qint16.
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > 32767) return std::nullopt;
    return static_cast<qint16>(number);
}

// "K/N": two whole numbers, 0 <= K < N; a number past what qint64 holds is `tooLarge`.
std::optional<Shard> shardOf(const QString& text, bool& tooLarge) {
    // Reset first so a caller's earlier value never leaks through.
    tooLarge = false;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Uses the first slash. No slash, or nothing before it as in "/4", is not a shard; in "1/2/3"
    // the count "2/3" fails the digit check.
    if (slash <= 0) return std::nullopt;
    const auto number = [&](QStringView digits) -> std::optional<qint64> {
        // Digits only: toLongLong would also take signs and spaces.
        if (digits.isEmpty()) return std::nullopt;
        for (const QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        // Digits that do not convert are too many for the type.
        if (!ok) tooLarge = true;
        return ok ? std::optional<qint64>(value) : std::nullopt;
    };
    const std::optional<qint64> index = number(QStringView(text).left(slash));
    const std::optional<qint64> count = number(QStringView(text).mid(slash + 1));
    // Both parts must be numbers, the count at least 1 and the index below it: "0/4" and "3/4"
    // pass, "4/4" and "0/0" fail. An overlong side also returns nullopt here, with tooLarge set
    // for the caller.
    if (!index || !count || *count < 1 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

}  // namespace

// Returns at the first problem in argument order, so --help or --version wins only when it comes
// before any failing argument.
CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    line.action = CommandLine::Action::Run;
    CommandLineJobRequest& job = line.job;
    bool outputGiven = false;
    QString saveOption;  // the option that chose what to save, once one did
    bool optionsEnded = false;
    // Used only when no --format is given; a later --format replaces an earlier one.
    ImageKind kindGiven = ImageKind::Jpeg;
    std::optional<int> qualityGiven;
    std::optional<int> resolutionGiven;
    // --width and --height, as given: their bound depends on the format, which may come later.
    std::optional<QString> widthGiven;
    std::optional<QString> heightGiven;
    QString sizeOption;  // the first of --resolution, --width, --height given

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Everything after "--", any argument not starting with "-", and a lone "-" are kept as
        // input names exactly as given.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == "-") {
            job.inputs << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> inlineValue;
        // Only the first "=" splits, so "--extension=a=b" gives the name "--extension" and the
        // value "a=b".
        if (const qsizetype equals = argument.indexOf(QLatin1Char('=')); equals > 0) {
            name = argument.left(equals);
            inlineValue = argument.mid(equals + 1);
        }
        // Prefers the inline value; otherwise it consumes the next argument by advancing i, so
        // that argument is never parsed as an option or input. It is taken even if it starts with
        // "-": "--output --each" makes "--each" the folder.
        const auto value = [&]() -> std::optional<QString> {
            if (inlineValue) return inlineValue;
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments.at(++i);
        };
        // At most one kind of save option. Repeating the same option is allowed and the last wins
        // ("--slide 2 --slide 3" saves slide 3), while "--first --each" fails.
        const auto choose = [&](SaveOption save) -> bool {
            if (!saveOption.isEmpty() && saveOption != name) return false;
            saveOption = name;
            job.save = save;
            return true;
        };
        const auto oneSaveOption = [&] {
            return usageError(
                QStringLiteral("%1 and %2 cannot be used together.").arg(saveOption, name));
        };
        // This list decides both whether NAME=VALUE is accepted and whether the next argument is
        // consumed; a name not in it reaches the unknown-option error below.
        const bool takesValue = name == "--output" || name == "--slide" || name == "--joined" ||
                                name == "--resolution" || name == "--extension" ||
                                name == "--offices" || name == "--shard" ||
                                name == "--files-from" || name == "--format" ||
                                name == "--quality" || name == "--width" || name == "--height" ||
                                name == "--progress" || name == "--hidden" || name == "--manifest";
        // Runs before any other check on the option, so even "--help=x" is a usage error.
        if (!takesValue && inlineValue)
            return usageError(QStringLiteral("%1 takes no value.").arg(name));

        // Returns at once and leaves the remaining arguments unparsed.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (name == QLatin1String("--version")) {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (name == QLatin1String("--each")) {
            if (!choose(SaveOption::EachSlide)) return oneSaveOption();
        } else if (name == QLatin1String("--first")) {
            if (!choose(SaveOption::FirstSlide)) return oneSaveOption();
        } else if (name == QLatin1String("--second")) {
            if (!choose(SaveOption::SecondSlide)) return oneSaveOption();
        } else if (name == QLatin1String("--keep-folders")) {
            job.keepFolders = true;
        } else if (name == QLatin1String("--verbose") || name == QLatin1String("-v")) {
            job.verbose = true;
        } else if (name == QLatin1String("--skip-existing")) {
            job.skipExisting = true;
        } else if (name == QLatin1String("--fonts")) {
            job.fonts = true;
        } else if (takesValue && name == QLatin1String("--progress")) {
            const std::optional<QString> given = value();
            if (!given) return usageError(QStringLiteral("--progress needs a value."));
            if (given == QLatin1String("json")) {
                job.progress = ProgressOutput::Json;
            } else if (given == QLatin1String("none")) {
                job.progress = ProgressOutput::None;
            } else {
                return usageError(
                    QStringLiteral("--progress needs json or none, not \"%1\".").arg(*given));
            }
        } else if (!takesValue) {
            // An unknown option is an error, never an input.
            return usageError(QStringLiteral("unknown option %1.").arg(argument));
        } else {
            const std::optional<QString> given = value();
            if (!given) return usageError(QStringLiteral("%1 needs a value.").arg(name));
            if (name == QLatin1String("--output")) {
                // An empty folder can only come from "--output=" or an empty next argument.
                if (given->isEmpty()) return usageError(QStringLiteral("--output needs a folder."));
                job.outputFolder = *given;
                outputGiven = true;
            } else if (name == QLatin1String("--slide")) {
                const auto number = slideNumber(*given);
                if (!number)
                    return usageError(QStringLiteral("--slide needs a slide number from 1 to "
                                                     "32767, not \"%1\".")
                                          .arg(*given));
                if (!choose(SaveOption::XSlide)) return oneSaveOption();
                // Set only after choose succeeds, so a conflicting save option returns first.
                job.slide = *number;
            } else if (name == QLatin1String("--joined")) {
                if (*given != QLatin1String("top-to-bottom") &&
                    *given != QLatin1String("left-to-right"))
                    return usageError(QStringLiteral("--joined needs top-to-bottom or "
                                                     "left-to-right, not \"%1\".")
                                          .arg(*given));
                if (!choose(SaveOption::AllSlidesAsOne)) return oneSaveOption();
                // The layout is stored as 1 for top-to-bottom and 2 for left-to-right.
                job.imageLayout = *given == QLatin1String("top-to-bottom") ? 1 : 2;
            } else if (name == QLatin1String("--resolution") || name == QLatin1String("--width") ||
                       name == QLatin1String("--height")) {
                // A resolution and a size in pixels would contradict each other.
                const bool inPixels = name != QLatin1String("--resolution");
                // The first size option fixes the kind. "--width 320 --resolution 96" fails,
                // because false equals the false inPixels of --resolution. "--width 320 --height
                // 200" passes, as do repeats of the same kind.
                if (!sizeOption.isEmpty() &&
                    (sizeOption == QLatin1String("--resolution")) == inPixels)
                    return usageError(
                        QStringLiteral("%1 and %2 cannot be used together.").arg(sizeOption, name));
                if (sizeOption.isEmpty()) sizeOption = name;
                if (name == QLatin1String("--width")) widthGiven = *given;
                if (name == QLatin1String("--height")) heightGiven = *given;
                // Pixel sides stay as text until after the loop, when the format's largest size is
                // known.
                if (inPixels) continue;
                // A repeated --resolution replaces the earlier value.
                resolutionGiven = ParseResolution(*given);
                if (!resolutionGiven)
                    return usageError(QStringLiteral("--resolution needs a whole number of dots "
                                                     "per inch from %1 to %2, not \"%3\".")
                                          .arg(kLowestResolution)
                                          .arg(kHighestResolution)
                                          .arg(*given));
            } else if (name == QLatin1String("--format")) {
                const std::optional<ImageKind> kind = ImageFormat::KindNamed(*given);
                if (!kind)
                    return usageError(QStringLiteral("--format needs %1, not \"%2\".")
                                          .arg(ImageFormat::KindNames(), *given));
                // Only the kind is kept here; the format itself is built after the loop.
                kindGiven = *kind;
            } else if (name == QLatin1String("--quality")) {
                bool number = false;
                // Spaces around the number are allowed; the bounds come from ImageFormat.
                const int quality = given->trimmed().toInt(&number);
                if (!number || quality < ImageFormat::kLowestQuality ||
                    quality > ImageFormat::kHighestQuality)
                    return usageError(QStringLiteral("--quality needs a whole number from %1 to "
                                                     "%2, not \"%3\".")
                                          .arg(ImageFormat::kLowestQuality)
                                          .arg(ImageFormat::kHighestQuality)
                                          .arg(*given));
                // Kept apart from the format so that a quality given for a lossless kind can be
                // refused after the loop.
                qualityGiven = quality;
            } else if (name == QLatin1String("--offices")) {
                bool number = false;
                // job.offices holds the parsed value even when the check fails, but the whole
                // result is then replaced by the usage error.
                job.offices = given->toInt(&number);
                if (!number || job.offices < 1 || job.offices > kMostOfficesAsked)
                    return usageError(QStringLiteral("--offices needs a number of offices from 1 "
                                                     "to %1, not \"%2\".")
                                          .arg(kMostOfficesAsked)
                                          .arg(*given));
            } else if (name == QLatin1String("--shard")) {
                bool tooLarge = false;
                const std::optional<Shard> shard = shardOf(*given, tooLarge);
                // Checked before the shape, so "99999999999999999999/4" gets the size message
                // rather than the K/N one.
                if (tooLarge)
                    return usageError(QStringLiteral("--shard takes numbers up to %1, not \"%2\".")
                                          .arg(std::numeric_limits<qint64>::max())
                                          .arg(*given));
                if (!shard)
                    return usageError(QStringLiteral("--shard needs K/N, two whole numbers with "
                                                     "0 <= K < N (e.g. 0/4 to 3/4), not \"%1\".")
                                          .arg(*given));
                job.shard = *shard;
            } else if (name == QLatin1String("--hidden")) {
                if (*given != QLatin1String("include") && *given != QLatin1String("skip"))
                    return usageError(
                        QStringLiteral("--hidden needs include or skip, not \"%1\".").arg(*given));
                // A later --hidden replaces an earlier one; include sets skipHidden back to false.
                job.skipHidden = *given == QLatin1String("skip");
            } else if (name == QLatin1String("--manifest")) {
                if (given->isEmpty()) return usageError(QStringLiteral("--manifest needs a file."));
                job.manifest = *given;
            } else if (name == QLatin1String("--files-from")) {
                if (given->isEmpty())
                    return usageError(
                        QStringLiteral("--files-from needs a file, or - for standard input."));
                // Standard input can be read once only.
                if (*given == QLatin1String("-") && job.fileLists.contains(*given))
                    return usageError(QStringLiteral("--files-from - can be given only once."));
                // The same file named twice is accepted; only a repeated "-" is refused.
                job.fileLists << *given;
            } else {
                if (given->isEmpty())
                    return usageError(QStringLiteral("--extension needs an extension."));
                // Every other option that takes a value is handled above, so only --extension
                // reaches this branch.
                job.extension = *given;
            }
        }
    }
    // Built from the last --format, --quality and --resolution given, with defaults for any that
    // are missing; pixel sides replace the resolution-based size below.
    job.format = ImageFormat(kindGiven, qualityGiven.value_or(ImageFormat::kDefaultQuality),
                             SlideSize::AtResolution(resolutionGiven.value_or(kScreenResolution)));
    // A size in pixels, checked once the format, which bounds it, is known.
    const int largest = job.format.largestPixelsAsked();
    int sides[2] = {0, 0};  // width, height; 0: follows the page's aspect
    const std::pair<QString, std::optional<QString>> sidesGiven[2] = {
        {QStringLiteral("--width"), widthGiven}, {QStringLiteral("--height"), heightGiven}};
    for (int i = 0; i < 2; ++i) {
        const auto& [option, given] = sidesGiven[i];
        if (!given) continue;
        // Each side is bounded by the format's largest size; the message names the option and
        // quotes the value as typed.
        const std::optional<int> side = ParsePixelSide(*given, largest);
        if (!side)
            return usageError(QStringLiteral("%1 needs a whole number of pixels from 1 to %2, "
                                             "not \"%3\".")
                                  .arg(option)
                                  .arg(largest)
                                  .arg(*given));
        sides[i] = *side;
    }
    // A side left at 0 is passed as 0, which marks it as following the page's aspect: "--width
    // 320" alone gives InPixels(320, 0).
    if (sides[0] > 0 || sides[1] > 0)
        job.format = job.format.withSlideSize(SlideSize::InPixels(sides[0], sides[1]));
    // A quality a lossless format would silently ignore is a mistake the caller should hear of.
    if (qualityGiven && !job.format.takesQuality())
        return usageError(QStringLiteral("--quality applies to JPEG only; %1 is lossless.")
                              .arg(job.format.displayName()));
    // Output and inputs are checked last, so an option error is reported before a missing output;
    // a --files-from list alone counts as input.
    if (!outputGiven)
        return usageError(QStringLiteral("the output folder is missing (--output DIR)."));
    if (job.inputs.isEmpty() && job.fileLists.isEmpty())
        return usageError(QStringLiteral("no presentation file or folder was given."));
    return line;
}

// Adds the program's name in front and a pointer to --help on a second line.
QString UsageErrorText(const QString& problem) {
    return QStringLiteral("slidevane: ") + problem +
           QStringLiteral("\nTry 'slidevane --help' for more information.");
}

// The ranges and defaults in this text are written out by hand, not built from the constants the
// parser checks against.
QString CommandLineUsage() {
    return QStringLiteral(
        "Usage: slidevane [options] FILE_OR_FOLDER... --output DIR\n"
        "       slidevane --add [FILE_OR_FOLDER...]\n"
        "Saves the slides of presentations as JPEG or PNG images, without a window; with\n"
        "no arguments at all, the window opens. With --add the window opens with the\n"
        "files and folders in its list, as if they were dropped on it.\n"
        "\n"
        "  --output DIR        folder the images are written to (made with its parents\n"
        "                      where missing)\n"
        "  --each              every slide as an image of its own (the default)\n"
        "  --first             the first slide only\n"
        "  --second            the second slide only\n"
        "  --slide N           slide N only\n"
        "  --joined top-to-bottom|left-to-right\n"
        "                      all slides of a file joined into one image\n"
        "  --resolution DPI    dots per inch, 72 to 600 (default 96, whatever the window\n"
        "                      chose)\n"
        "  --width PX          images PX pixels wide, 1 to 65500, instead of a\n"
        "                      resolution; the height follows the slide's aspect\n"
        "  --height PX         images PX pixels high, 1 to 65500; with --width too, the\n"
        "                      slide fits inside the box without distortion (one side\n"
        "                      equals the box). The office draws the slide at that size\n"
        "  --format jpeg|png   the kind of image file (default jpeg, whatever the window\n"
        "                      chose); png is lossless\n"
        "  --quality N         JPEG quality, 1 to 100 (default 100); colour is kept at\n"
        "                      full resolution from 90 up; not with --format png\n"
        "  --extension EXT     files taken from folders, walked with their sub-folders:\n"
        "                      those named *.EXT (default ppt*; * takes every file)\n"
        "                      but hidden ones (names beginning with \".\"), files\n"
        "                      and folders, only when read-only (you may not write\n"
        "                      them); one line says how many were left out. Names\n"
        "                      beginning with \"~\" (the lock\n"
        "                      files of office programs) are left out too\n"
        "  --keep-folders      the images of a file found in a folder go to the same\n"
        "                      sub-folder of DIR as the file has below that folder\n"
        "  --files-from FILE   also the files and folders named in FILE, one a line\n"
        "                      (- reads standard input), after those of the arguments;\n"
        "                      empty lines are skipped, a line's final carriage return\n"
        "                      dropped; relative paths start at the working folder\n"
        "  --shard K/N         only share K of N (0 <= K < N < 2^63) of the files:\n"
        "                      file i of the job's list, folders walked, goes to share\n"
        "                      i mod N, so N runs with the same arguments save every\n"
        "                      file once; a share without files is no failure\n"
        "  --skip-existing     leave a file whose images are all in DIR already, each\n"
        "                      newer than the file, without opening it (with --each,\n"
        "                      only when a run saved the file completely: its first\n"
        "                      image carries a mark in an extended attribute); the\n"
        "                      summary counts the files skipped\n"
        "  --progress json|none\n"
        "                      json: one JSON object a line on standard error for each\n"
        "                      file done; none: no progress line on a terminal\n"
        "  --hidden include|skip\n"
        "                      slides hidden from the slide show: saved like the others\n"
        "                      (include, the default) or given no image and left out of\n"
        "                      joined images (skip); the others keep their own numbers\n"
        "  --manifest FILE     also write FILE: one JSON document with each file's status\n"
        "                      and reports, and each slide's number, hidden or not, image\n"
        "                      (path, width, height, bytes, SHA-256), title, text and\n"
        "                      notes; written whole at the end, or with the files done\n"
        "                      when the job is ended by a signal\n"
        "  --fonts             a line for each font of a file that is not drawn in\n"
        "                      itself: NAME.pptx: font \"Segoe UI\" drawn with\n"
        "                      \"Liberation Sans\" (replaced); the class is\n"
        "                      metric-compatible (a twin of the same widths),\n"
        "                      replaced (a chosen stand-in) or fallback (any font:\n"
        "                      the text may look quite different)\n"
        "  --verbose, -v       every failure report, not only the first of each file\n"
        "  --offices N         offices drawing slides at once (default: one per core, as\n"
        "                      far as the memory available gives each about 600 MiB)\n"
        "  --help              this text\n"
        "  --version           the program's version\n"
        "\n"
        "Images are named as in the window: NAME_SlideN.jpg, or NAME.jpg when joined\n"
        "(NAME_SlideN.png and NAME.png with --format png); existing files are replaced,\n"
        "but a file whose images would replace those of another file of the same job is\n"
        "reported and skipped. A file named twice (also through links) is saved once,\n"
        "and a folder reached twice through links is one line naming both paths.\n"
        "On a terminal, standard error shows one line of progress, redrawn in place.\n"
        "Standard error gets one line for each file that failed or folder that cannot be\n"
        "read, then a summary line (with --shard, of the share's files; it also counts\n"
        "the files a failure that ended the job left unattempted, and the duplicates\n"
        "left out of the whole list). Exit status: 0 when every file gave its images, 1\n"
        "when anything failed, 2 for a usage error or a --files-from list that cannot be\n"
        "read or holds a NUL byte (and for no arguments without a display).\n"
        "\n"
        "Example: a portal's thumbnails, the first slide of every deck below talks/,\n"
        "320 pixels wide as PNG:\n"
        "  slidevane --first --width 320 --format png talks --output thumbs\n");
}

}  // namespace slidevane
