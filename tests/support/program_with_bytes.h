#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

namespace slidevane::testing {

// Runs the built program with arguments given as bytes (QProcess would encode them as UTF-8),
// without QT_QPA_PLATFORM, as a shell would; its exit status (-1 when it did not exit) and
// what it wrote on standard error.
std::pair<int, QByteArray> RunProgramWithBytes(const QList<QByteArray>& arguments);

}  // namespace slidevane::testing
