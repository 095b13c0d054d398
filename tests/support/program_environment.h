#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace slidevane::testing {

// The program as built.
QString BuiltProgram();

// The environment a test starts the program in: headless, with its settings and cache under
// `home` and its temporary files in `tmp`, so that nothing of the user's or of another test's
// is used or left.
QProcessEnvironment ProgramEnvironment(const QString& home, const QString& tmp);

}  // namespace slidevane::testing
