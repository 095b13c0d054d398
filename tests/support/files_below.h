#pragma once

#include <QString>
#include <QStringList>

namespace slidevane::testing {

// The files below `folder`, in every subfolder, relative to it and sorted.
QStringList FilesBelow(const QString& folder);

}  // namespace slidevane::testing
