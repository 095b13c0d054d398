/*
 * Refuses a skin file that cannot be opened, as not found, or that is empty; any other file is
 * accepted unread.
 */
#include "mainwindow/inert_skin.h"

#include "common/failure.h"

#include <QFile>

namespace slidevane {

void InertSkin::LoadSkin(const QString& path, const QString& /*iniFileName*/) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Failure(fail::FileNotFound);
    if (file.size() == 0) throw Failure(fail::InvalidProcedureCall);
}

}  // namespace slidevane
