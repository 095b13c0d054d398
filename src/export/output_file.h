#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace slidevane {

// One image file of the output folder, written so that nothing else of the user's is touched:
// the bytes go to a new file of the program's own in the target's folder, without a name while it
// is written (where the file system has no such files: a hidden one, created, never opened if
// it exists), which takes the target's name in one step once it is complete. A link
// of the target's name is replaced by the image, never followed; a folder or any other entry
// that is not a regular file is left alone and reported. A file that is replaced keeps its
// permissions.
//
// Failures are Failure 5 "Cannot save the image. GDI+ Error:37" followed by the reason in
// brackets, the writer's own form for a file it cannot write; a full disk is Failure 61 with
// the same text, so that a job can tell it from a problem of one file.
//
// The file may be made on one thread, written and finished on another, and committed back on
// the first, one after the other: a slide's JPEG is written by a worker while the job's thread
// gives it its name, in slide order.
class OutputFile {
  public:
    explicit OutputFile(const QString& fileName);
    // An output file neither committed nor cancelled is cancelled.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    QIODevice& device();
    // Adds the bytes to the file; a failure cancels it.
    void write(const QByteArray& bytes);
    // Puts the data on the disk and closes the file, the first half of commit(); a failure
    // cancels it.
    void finish();
    // The file takes the target's name (finished first where it is not yet).
    void commit();
    // The unfinished file goes; the target stays as it was.
    void cancel();
    // Cancels and throws the failure of the write to device() that failed.
    [[noreturn]] void fail();

    // Writes `bytes` as `fileName` in the same way.
    static void Write(const QString& fileName, const QByteArray& bytes);

  private:
    class Device;

    // A new hidden name beside the target.
    QByteArray newPartName() const;
    // Closes the written file; a failure cancels it.
    void closeFile();

    QString target_;
    QByteArray targetBytes_;
    QByteArray folderBytes_;  // the target's folder with its final "/", empty for the working one
    // The file has no name until it is committed (a file system without unnamed files: it has
    // the hidden name `partBytes_` from the start).
    bool unnamed_ = false;
    bool finished_ = false;
    QByteArray partBytes_;  // empty while unnamed, and once committed or cancelled
    int fd_ = -1;
    std::unique_ptr<Device> device_;
};

}  // namespace slidevane
