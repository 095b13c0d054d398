#include "filelist/add_folder.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"

#include <QHash>
#include <QSet>

#include <map>
#include <optional>

namespace slidevane {

namespace {

const QChar kSeparator = QLatin1Char('/');
constexpr int kHiddenSystemFolder = attr::Hidden | attr::System | attr::Directory;  // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | attr::ReparsePoint;         // 1046
// A writable hidden file: archive and hidden, nothing else.
constexpr int kHiddenArchive = attr::Archive | attr::Hidden;

bool isRootFolder(const QString& folder) {
    return !folder.isEmpty() && WithoutTrailingSeparators(folder) == kSeparator;
}

// What the walk needs of a folder: whether it is the root and its attribute word.
struct FolderObject {
    bool root = false;
    int attributes = 0;
};

// Hidden system folders are walked only when they are a root.
bool mayWalk(const std::optional<FolderObject>& folder) {
    if (!folder) throw Failure(fail::ObjectNotSet);
    return folder->root ||
           (folder->attributes != kHiddenSystemLink && folder->attributes != kHiddenSystemFolder);
}

// An existing file that is not a writable hidden one; a writable hidden one is counted in
// `hiddenLeftOut`. Only a hidden name (beginning with ".") can carry the hidden bit, so only
// such a file's attribute word is read here: the listing has already found the others to be
// files.
bool isWantedFile(FileSystem& fs, const QString& name, const QString& path, int& hiddenLeftOut) {
    if (!name.startsWith(QLatin1Char('.'))) return true;
    int attributes = 0;
    if (!SkipSilently([&] { attributes = fs.attributes(path); })) return false;
    if (attributes == kHiddenArchive) ++hiddenLeftOut;
    return (attributes & attr::Archive) != 0 && attributes != kHiddenArchive;
}

// A folder the walk cannot enter: named, so that a user can give it access or leave it.
Failure unreadableFolder(const QString& folder) {
    return Failure(fail::PermissionDenied,
                   QStringLiteral("Cannot read the folder \"%1\": permission denied. Its files "
                                  "and sub-folders are left out.")
                       .arg(DisplayPath(WithoutTrailingSeparators(folder))));
}

}  // namespace

QString PickFolder(Dialogs& dialogs, const QString& prompt, const QString& initialFolder) {
    const QString chosen = dialogs.pickFolder(prompt, initialFolder);
    return chosen.size() < kMaxPathLength ? chosen : QString();
}

namespace {

// What one walk knows: the folders it has taken, by identity, with the path each was first taken
// under, and the attribute words of the folders it has met (none where the word could not be
// read), each read once. A folder whose name does not begin with "." cannot be a hidden system
// folder, so for such a folder found through its identity the walk notes only that it is a
// folder: that is all its rules read.
// With a file pattern, the walk also keeps the matching files of every folder it lists, read in
// the same pass as the folder's sub-folders, so the import need not list the folder again.
struct Walk {
    std::map<FileIdentity, QString> walked;
    QHash<QString, std::optional<int>> attributes;
    std::optional<QString> filePattern;
    QHash<QString, QStringList> files;
    int depth = 0;  // 0: the call on the starting folders
    FolderTreeNotes notes;
    // Sub-folders whose attribute word was refused (their parent may be listed but not
    // entered), until they are reported.
    QSet<QString> refused;
};

std::optional<int> folderAttributes(FileSystem& fs, Walk& walk, const QString& folder) {
    const auto known = walk.attributes.constFind(folder);
    if (known != walk.attributes.cend()) return *known;
    std::optional<int> word;
    try {
        word = fs.attributes(WithoutTrailingSeparators(folder));
    } catch (...) {
        if (CurrentFailure().number() == fail::PermissionDenied) walk.refused.insert(folder);
    }
    walk.attributes.insert(folder, word);
    return word;
}

bool folderExists(FileSystem& fs, Walk& walk, const QString& folder) {
    const std::optional<int> word = folderAttributes(fs, walk, folder);
    return word && (*word & attr::Directory) != 0;
}

FolderObject getFolder(FileSystem& fs, Walk& walk, const QString& folder) {
    const std::optional<int> word = folderAttributes(fs, walk, folder);
    if (!word)
        return FolderObject{isRootFolder(folder), fs.attributes(WithoutTrailingSeparators(folder))};
    return FolderObject{isRootFolder(folder), *word};
}

// Whether `folder` (a sub-folder `name` just listed) is new to the walk; it counts as taken from
// now on. A folder whose identity cannot be read is taken: the walk's own steps then meet
// whatever is wrong with it. A folder met again is noted with both its paths.
bool firstVisit(FileSystem& fs, Walk& walk, const QString& folder, const QString& name) {
    std::optional<FileIdentity> identity;
    SkipSilently([&] { identity = fs.folderIdentity(folder); });
    if (!identity) return true;
    const auto [taken, isNew] = walk.walked.try_emplace(*identity, folder);
    if (!isNew) {
        walk.notes.sameFolder.emplace_back(WithoutTrailingSeparators(taken->second),
                                           WithoutTrailingSeparators(folder));
        return false;
    }
    if (!name.startsWith(QLatin1Char('.'))) walk.attributes.insert(folder, int{attr::Directory});
    return true;
}

void getSubDirectories(const FolderServices& services, QStringList& folderList, bool recurse,
                       Walk& walk);

void startWalk(const FolderServices& services, QStringList& folderList, bool recurse, Walk& walk) {
    QStringList firstVisits;
    // The starting folders' words are read in full whatever their names.
    for (const QString& folder : folderList)
        if (firstVisit(services.fs, walk, folder, QStringLiteral("."))) firstVisits << folder;
    folderList = firstVisits;
    getSubDirectories(services, folderList, recurse, walk);
}

}  // namespace

void GetSubDirectories2016(const FolderServices& services, QStringList& folderList, bool recurse) {
    Walk walk;
    startWalk(services, folderList, recurse, walk);
}

namespace {

void getSubDirectories(const FolderServices& services, QStringList& folderList, bool recurse,
                       Walk& walk) {
    Procedure p(services.prompts, tags::AddFolder_GetSubDirectories2016);
    QStringList newFolders;
    p.run(104, [&] { newFolders.clear(); });

    // Once a folder has passed the attribute test, a failing folder no longer shows a
    // message: its walk ends there, and a folder that cannot be read is dropped.
    bool recovering = false;
    const auto step = [&](int line, auto&& statement) {
        if (recovering)
            statement();
        else
            p.run(line, statement);
    };
    const auto test = [&](int line, auto&& condition) -> bool {
        return recovering ? static_cast<bool>(condition()) : p.test(line, condition);
    };

    for (qsizetype i = 0; i < folderList.size(); ++i) {
        const QString folder = folderList.at(i);
        try {
            // Gone since it was listed, or a path too long to enter: passed over without a
            // report.
            if (!folderExists(services.fs, walk, folder)) continue;
            if (folder.size() >= kMaxPathLength) continue;
            std::optional<FolderObject> object;
            step(112, [&] { object = getFolder(services.fs, walk, folder); });
            step(114, [&] { services.events.yield(); });
            if (!test(116, [&] { return mayWalk(object); })) {
                // A chosen hidden folder gives its own files only: its sub-folders are left out
                // for its name, and said so. Hidden folders below it are counted where they
                // would join the list.
                if (walk.depth == 0) {
                    QStringList below;
                    SkipSilently([&] { below = services.fs.subFolderNames(folder); });
                    if (!below.isEmpty()) ++walk.notes.hiddenLeftOut;
                }
                continue;
            }
            recovering = true;

            QStringList subFolders;
            step(118, [&] {
                if (!walk.filePattern) {
                    subFolders = services.fs.subFolderNames(folder);
                    return;
                }
                FolderListing listing = services.fs.listFolder(folder, *walk.filePattern);
                subFolders = std::move(listing.subFolders);
                walk.files.insert(folder, std::move(listing.files));
            });
            for (const QString& name : subFolders) {
                step(120, [&] { services.events.yield(); });
                // Any name the system allows is taken: it is a name, never a pattern.
                if (name.size() < kMaxPathLength && name != QStringLiteral(".") &&
                    name != QStringLiteral("..") &&
                    firstVisit(services.fs, walk, folder + name + kSeparator, name))
                    step(132, [&] { newFolders << folder + name + kSeparator; });
            }
        } catch (...) {
            const Failure failure = CurrentFailure();
            if (failure.number() == fail::PermissionDenied ||
                failure.number() == fail::PathNotFound) {
                // Its files are not searched either. A refused folder is reported, as the walk
                // leaves out what the user asked for; one that vanished held nothing more.
                if (failure.number() == fail::PermissionDenied)
                    p.run(162, [&] { throw unreadableFolder(folder); });
                const qsizetype at = folderList.indexOf(folder);
                if (at >= 0) {
                    folderList.removeAt(at);
                    if (at <= i) --i;
                }
            }
        }
    }

    if (recurse && !newFolders.isEmpty()) {
        ++walk.depth;
        p.run(150, [&] { getSubDirectories(services, newFolders, true, walk); });
        --walk.depth;
    }

    for (const QString& folder : newFolders) {
        if (!folderExists(services.fs, walk, folder)) {
            // Listed, but not to be looked into: as much a loss as a folder that cannot be read.
            if (walk.refused.remove(folder)) p.run(162, [&] { throw unreadableFolder(folder); });
            continue;
        }
        p.run(156, [&] { services.events.yield(); });
        std::optional<FolderObject> object;
        if (p.test(158, [&] {
                object = getFolder(services.fs, walk, folder);
                return mayWalk(object);
            }))
            p.run(160, [&] { folderList << folder; });
        else
            ++walk.notes.hiddenLeftOut;
    }
}

}  // namespace

QString HiddenLeftOutNotice(int count) {
    return QStringLiteral(
               "Left out %1 hidden %2 (names beginning with \".\"): hidden files and folders "
               "are taken only when read-only.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
}

QString SameFolderNotice(const std::pair<QString, QString>& paths) {
    return QStringLiteral(
               "\"%1\" is the folder \"%2\" again (through a link); its files are taken once, "
               "from \"%2\".")
        .arg(DisplayPath(paths.second), DisplayPath(paths.first));
}

QStringList FolderTreeNoticeLines(const FolderTreeNotes& notes) {
    QStringList lines;
    if (notes.hiddenLeftOut > 0) lines << HiddenLeftOutNotice(notes.hiddenLeftOut);
    for (const auto& paths : notes.sameFolder) lines << SameFolderNotice(paths);
    return lines;
}

void ShowFolderTreeNotes(Prompts& prompts, const FolderTreeNotes& notes) {
    // One box however many lines: links back up a tree can meet many folders again.
    const QStringList lines = FolderTreeNoticeLines(notes);
    if (!lines.isEmpty()) prompts.message(lines.join(QLatin1Char('\r')));
}

QStringList ListFolderFiles(FileSystem& fs, const QString& folder, const QString& pattern,
                            std::optional<QStringList> alreadyListed) {
    const QString prefix = folder.endsWith(kSeparator) ? folder : folder + kSeparator;
    // A path the system would refuse gives nothing, as the walk does not enter such a folder.
    if (prefix.size() >= kMaxPathLength) return {};
    // The listing tells files from the rest, so no file's attributes are read here.
    if (alreadyListed) return std::move(*alreadyListed);
    return fs.existingFileNames(prefix, pattern);
}

FolderTreeNotes ImportFolderTree(const FolderServices& services, const QString& root,
                                 const QString& pattern, const ImportStep& step,
                                 const std::function<void(const QString&)>& add) {
    QStringList folders;
    Walk walk;
    walk.filePattern = pattern;
    step(112, [&] { folders = QStringList{root + kSeparator}; });
    step(114, [&] { startWalk(services, folders, true, walk); });
    for (QString folder : folders) {
        // A folder the walk has not listed (it could not) is listed here, where a failure shows.
        std::optional<QStringList> listed;
        if (const auto known = walk.files.find(folder); known != walk.files.end()) {
            listed = std::move(*known);
            walk.files.erase(known);
        }
        step(118, [&] { folder.chop(1); });
        QStringList names;
        if (!step(120, [&] {
                names = ListFolderFiles(services.fs, folder, pattern, std::move(listed));
            }))
            continue;
        for (const QString& name : names) {
            bool hidden = false;
            step(124, [&] { hidden = name.startsWith(QLatin1Char('~')); });
            if (hidden) continue;
            QString path;
            step(126, [&] { path = folder + kSeparator + name; });
            if (isWantedFile(services.fs, name, path, walk.notes.hiddenLeftOut))
                step(128, [&] { add(NormalizePath(path)); });
        }
    }
    return std::move(walk.notes);
}

}  // namespace slidevane
