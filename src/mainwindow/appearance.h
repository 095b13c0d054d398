#pragma once

#include <QString>

namespace slidevane {

class FileSystem;
class Form1;

// Where the optional look-and-feel files live, relative to the program folder.
inline const QString kSkinFile = QStringLiteral("/x/o.cjs");

// With the skin file present: the window and its frames take the system face colour, then the
// skin component is set up. Without it nothing changes.
void ApplySkin(Form1& form);

// The mouse-move pointer rules: the eight buttons show the custom pointer, the background and
// the frames the default one; nothing changes while the busy pointer shows.
void InstallPointerRules(Form1& form);

}  // namespace slidevane
