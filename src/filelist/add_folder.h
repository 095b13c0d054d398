#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace slidevane {

class Dialogs;
class EventLoop;
class FileSystem;
class Prompts;

// What the folder routines work with.
struct FolderServices {
    FileSystem& fs;
    EventLoop& events;
    Prompts& prompts;  // failure reports of the walk
};

// The longest path the system accepts (PATH_MAX, 4,096 bytes), in characters. A folder path in
// the walk's folder list ends with a separator; with it, a folder path must be shorter than this
// to be walked or listed, a sub-folder name shorter than this to be taken, and a picked folder's
// path shorter than this to be returned.
constexpr qsizetype kMaxPathLength = 4096;

// Shows the folder picker, opened at `initialFolder` when that exists; the chosen folder's
// path, or "" when the user cancelled or the path is longer than the platform accepts.
QString PickFolder(Dialogs& dialogs, const QString& prompt, const QString& initialFolder);

// Extends `folderList` (paths ending in "/") by the sub-folders of its entries, breadth-first,
// at every depth when `recurse` is true. Every sub-folder is taken whatever characters its name
// holds ("?", "*", control characters, bytes that are not UTF-8): the names are never patterns.
// Hidden system folders (attributes 22 or 1046) are neither walked nor added unless they are
// the root folder. A folder that cannot be listed because access is refused is reported, one
// report naming it, and dropped with its files; one that vanished is dropped without a word.
// Other failures are reported with the walk's location tag. Each folder is walked once, however
// many paths lead to it (links back up, link loops), so the walk ends on every tree.
void GetSubDirectories2016(const FolderServices& services, QStringList& folderList, bool recurse);

// What a folder import left out or met twice, for its caller to tell.
struct FolderTreeNotes {
    // Hidden entries left out by their names: folders beginning with "." that were not walked
    // (a chosen one counts when it has sub-folders, which are not walked), and writable files
    // beginning with ".".
    int hiddenLeftOut = 0;
    // A folder met again through another path (a link): the path it was taken under first, and
    // the other path. Its files are taken once, under the first.
    std::vector<std::pair<QString, QString>> sameFolder;

    // Adds what another import noted, after this one's.
    void add(FolderTreeNotes&& other) {
        hiddenLeftOut += other.hiddenLeftOut;
        for (auto& pair : other.sameFolder) sameFolder.push_back(std::move(pair));
    }
};

// The one line that says how many hidden entries were left out, and why.
QString HiddenLeftOutNotice(int count);

// The line that says a folder was reached through two paths (first, other) and where its files
// were taken.
QString SameFolderNotice(const std::pair<QString, QString>& paths);

// What an import left out or met twice, a line each: the hidden count, then each folder met
// again. None when there is nothing to tell.
QStringList FolderTreeNoticeLines(const FolderTreeNotes& notes);

// The window's one notice box for what an import left out or met twice, if anything.
void ShowFolderTreeNotes(Prompts& prompts, const FolderTreeNotes& notes);

// The names of the files standing directly in `folder` that match the wildcard `pattern`, as
// FileSystem::existingFileNames lists them; none for a folder path (with its separator) of
// kMaxPathLength characters or more, which the walk does not enter either. Failures pass to the
// caller. `alreadyListed`: the same names from an earlier reading of the folder, used instead
// of a new one.
QStringList ListFolderFiles(FileSystem& fs, const QString& folder, const QString& pattern,
                            std::optional<QStringList> alreadyListed = std::nullopt);

// Runs one numbered statement of a folder import and says whether it succeeded: "Add All Files
// In Folder" reports a failure with its own tag and line, a drop skips it silently.
using ImportStep = std::function<bool(int line, const std::function<void()>& statement)>;

// Adds every file of the folder tree at `root` (without its trailing separator) whose name
// matches the wildcard `pattern`, normalised, through `add`: the sub-folders come from
// GetSubDirectories2016, files beginning with "~" and writable hidden files are left out, and a
// folder that cannot be listed adds nothing. Returns what was left out or met twice.
FolderTreeNotes ImportFolderTree(const FolderServices& services, const QString& root,
                                 const QString& pattern, const ImportStep& step,
                                 const std::function<void(const QString&)>& add);

}  // namespace slidevane
