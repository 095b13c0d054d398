#pragma once

#include <QString>

namespace slidevane {

// The program's own folder in the temporary folder, "slidevane-XXXXXX", readable by its user
// alone (0700), for what a job keeps between two steps and must never leave in the user's
// folders. It holds a lock on itself while the program lives, so that a later start can tell a
// folder a killed run left behind (its lock is free) from one a running copy uses.
class PrivateFolder {
  public:
    // Creates the folder `prefix` + six random characters under `temporaryRoot`; isValid() says
    // whether that worked.
    explicit PrivateFolder(const QString& temporaryRoot,
                           const QString& prefix = QStringLiteral("slidevane-"));
    // Removes the folder and everything in it.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    // The folder, without a trailing separator; empty when it could not be created.
    const QString& path() const { return path_; }
    // Why it could not be created.
    const QString& errorString() const { return error_; }
    // Removes the folder's tree now, without following links. Safe from any thread, and more
    // than once; the folder is gone afterwards.
    void remove();

    // Removes the folders under `temporaryRoot` whose name begins with `prefix` ("slidevane-"),
    // that belong to this user and whose lock no running program holds. Returns how many.
    static int RemoveAbandoned(const QString& temporaryRoot,
                               const QString& prefix = QStringLiteral("slidevane-"));

    // Removes a folder's tree without following links; quiet about what cannot be removed.
    static void RemoveTree(const QByteArray& folder);

    // The folder temporary files go in: TMPDIR as the environment names it, else /tmp. Unlike
    // QDir::tempPath(), which makes a TMPDIR that does not exist empty, and so the root, it is
    // the folder named.
    static QString TemporaryRoot();
    // Why no private folder can be made in TemporaryRoot(), and what to do, in words that
    // finish a report ("the temporary folder "/gone" (TMPDIR) cannot be used: No such file or
    // directory. Set TMPDIR to a folder you can write in"); empty when one can. Makes one to
    // find out, and removes it.
    static QString TemporaryRootProblem();
    // The same words for a private folder that could not be made there for `reason`.
    static QString TemporaryRootUnusable(const QString& reason);
    // What to do about a temporary folder that is full (`full`) or cannot be written in, as a
    // sentence: "Set TMPDIR to a folder you can write in."
    static QString TemporaryRootAdvice(bool full);

  private:
    QString path_;
    QString error_;
    int lock_ = -1;
};

}  // namespace slidevane
