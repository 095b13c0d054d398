/*
 * Builds Failure objects from a number and a description, and maps the program's failure numbers
 * to their standard texts. CurrentFailure turns any exception caught in a catch block into a
 * Failure, so callers handle one type. Failure::Following marks a failure that Procedure sends to
 * followingReport, but only when the same procedure has already failed.
 */
#include "common/failure.h"

#include <new>

namespace slidevane {

Failure::Failure(int number) : Failure(number, standardDescription(number)) {}

// what_ is built from description_, which is declared before it and so is already set; it holds
// the UTF-8 bytes that what() points into for the object's lifetime.
Failure::Failure(int number, QString description)
    : number_(number), description_(std::move(description)), what_(description_.toUtf8()) {}

QString Failure::standardDescription(int number) {
    switch (number) {
        case fail::InvalidProcedureCall:
            return QStringLiteral("Invalid procedure call or argument");
        case fail::Overflow:
            return QStringLiteral("Overflow");
        case fail::OutOfMemory:
            return QStringLiteral("Out of memory");
        case fail::SubscriptOutOfRange:
            return QStringLiteral("Subscript out of range");
        case fail::TypeMismatch:
            return QStringLiteral("Type mismatch");
        case fail::InternalError:
            return QStringLiteral("Internal error");
        case fail::BadFileName:
            return QStringLiteral("Bad file name or number");
        case fail::FileNotFound:
            return QStringLiteral("File not found");
        case fail::FileAlreadyExists:
            return QStringLiteral("File already exists");
        case fail::DiskFull:
            return QStringLiteral("Disk full");
        case fail::PermissionDenied:
            return QStringLiteral("Permission denied");
        case fail::PathFileAccessError:
            return QStringLiteral("Path/File access error");
        case fail::PathNotFound:
            return QStringLiteral("Path not found");
        case fail::ObjectNotSet:
            return QStringLiteral("Object variable not set");
        case fail::InvalidPropertyValue:
            return QStringLiteral("Invalid property value");
        case fail::CannotCreateObject:
            return QStringLiteral("Cannot create object");
        case fail::AutomationError:
            return QStringLiteral("Automation error");
        case fail::InvalidPicture:
            return QStringLiteral("Invalid picture");
        case fail::FileDialogBufferTooSmall:
            return QStringLiteral("The file name buffer is too small");
        // Numbers without a text of their own, such as 0 or negative ones, get this generic
        // description.
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

Failure Failure::Following(int number) {
    Failure failure(number);
    failure.follows_ = true;
    return failure;
}

Failure CurrentFailure() {
    try {
        // Rethrows the exception being handled; outside a catch block this would call
        // std::terminate.
        throw;
    } catch (const Failure& f) {
        // Failure is caught before std::exception, which it derives from, and bad_alloc also comes
        // before std::exception, so each reaches its own handler.
        return f;
    } catch (const std::bad_alloc&) {
        return Failure(fail::OutOfMemory);
    } catch (const std::exception& e) {
        return Failure(fail::InternalError, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Failure(fail::InternalError);
    }
}

}  // namespace slidevane
