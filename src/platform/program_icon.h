#pragma once

#include <QIcon>

namespace slidevane {

// The program's own icon: a stack of slides with a weather vane, drawn at the usual sizes.
QIcon ProgramIcon();

}  // namespace slidevane
