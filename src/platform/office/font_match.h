#pragma once

#include "platform/presentation_application.h"

#include <QSet>
#include <QString>

namespace slidevane {

// Tells what the office draws a font family with, as fontconfig sees the fonts (the office's
// sandbox shows it the machine's fonts as they are) and the office's replacement table
// (FontReplacements) and symbol fonts change it. The installed families are read when it is
// made.
class FontMatch {
  public:
    FontMatch();
    FontUse use(const QString& family) const;

  private:
    QString fallbackFor(const QString& family) const;

    QSet<QString> installed_;  // folded to lower case
};

}  // namespace slidevane
