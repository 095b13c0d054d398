#pragma once

#include <QString>

#include <exception>

namespace slidevane {

// Failure numbers the program relies on.
namespace fail {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int InternalError = 51;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int InvalidPropertyValue = 380;
constexpr int AutomationError = 440;
constexpr int InvalidPicture = 481;
constexpr int CannotCreateObject = 429;
constexpr int FileDialogBufferTooSmall = 20476;
}  // namespace fail

// The program's one kind of runtime failure: a number and a short description.
class Failure : public std::exception {
  public:
    explicit Failure(int number);  // with the standard description of that number
    Failure(int number, QString description);

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

    static QString standardDescription(int number);

    // A failure that only follows from an earlier one of the same procedure (an object that
    // statement should have set is missing): after that first report it says nothing new.
    static Failure Following(int number);
    bool follows() const noexcept { return follows_; }

  private:
    int number_;
    bool follows_ = false;
    QString description_;
    QByteArray what_;
};

// Turns whatever was thrown into a Failure; call only inside a catch block.
Failure CurrentFailure();

// Runs a statement whose failure is ignored (the skip-silently style). Returns whether it
// succeeded.
template <class F>
bool SkipSilently(F&& statement) noexcept {
    try {
        statement();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace slidevane
