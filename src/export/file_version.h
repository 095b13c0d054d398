#pragma once

#include <QString>

#include <optional>

namespace slidevane {

// A file's version as a re-run can tell it: its size and its last change, to the nanosecond.
struct FileVersion {
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    bool operator==(const FileVersion&) const = default;
    // Whether this version was changed after `other`.
    bool newerThan(const FileVersion& other) const {
        return seconds != other.seconds ? seconds > other.seconds : nanoseconds > other.nanoseconds;
    }
    // The file `path` leads to (through links); none when it cannot be read.
    static std::optional<FileVersion> Of(const QString& path);
    // The file `path` names itself, only when it is a regular file of its own (not a link).
    static std::optional<FileVersion> OfOwnFile(const QString& path);
};

}  // namespace slidevane
