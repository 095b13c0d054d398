#pragma once

#include <QString>
#include <QStringList>

namespace slidevane {

class FileSystem;
class Form1;

// Where the optional look-and-feel files live, relative to the program folder.
inline const QString kSkinFile = QStringLiteral("/x/o.cjs");

// Stands in for the skin component: it accepts the member calls the window makes, checks the
// skin file it is given and records every call. It draws nothing.
class SkinFramework {
  public:
    // Member 2: loads a skin file with an optional ini name; Failure when the file cannot be
    // read or is empty.
    void LoadSkin(const QString& path, const QString& iniFileName);
    // Member 1: the apply options bit set.
    qint32 ApplyOptions();
    void setApplyOptions(qint32 options);
    // Member 5.
    void setApplyColors(bool on);
    // Member 10.
    void setApplyMetrics(bool on);
    // Member 3: skins the window with the given handle.
    void ApplyWindow(qint32 handle);

    // Every call in order, as "member name(arguments)".
    QStringList calls;

  private:
    qint32 applyOptions_ = 0;
};

// With the skin file present: the window and its frames take the system face colour, then the
// skin component is set up. Without it nothing changes.
void ApplySkin(Form1& form);

// The hand pointer file in the program folder.
QString HandPointerPath(const QString& programFolder);

// The mouse-move pointer rules: the eight buttons show the custom pointer, the background and
// the frames the default one; nothing changes while the busy pointer shows.
void InstallPointerRules(Form1& form);

}  // namespace slidevane
