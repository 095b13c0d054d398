#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace slidevane {

class Powerpoint;

// The five save options, in selector order.
enum class SaveOption { EachSlide, AllSlidesAsOne, FirstSlide, SecondSlide, XSlide };

// Their texts in the window's selector.
namespace option {
inline const QString EachSlide =
    QStringLiteral("Save each slide as separate image for all slides in file");
inline const QString AllSlidesAsOne = QStringLiteral("Save all slides as one big image");
inline const QString FirstSlide = QStringLiteral("Save first slide as one image");
inline const QString SecondSlide = QStringLiteral("Save second slide as one image");
inline const QString XSlide = QStringLiteral("Save x slide as one image");
}  // namespace option

// The selector's texts, in order.
QStringList SaveOptions();
QString SaveOptionText(SaveOption option);
// The option a selector text names; none for any other text (no option chosen, say).
std::optional<SaveOption> SaveOptionFromText(const QString& text);

// The slide the option copies from every file, 0 for all of them; `chosen` is the one asked
// for with XSlide. This is what the engine is told to load ahead.
qint16 CopiedSlide(SaveOption option, qint16 chosen);

// Saves the images of one file as the option asks; `chosen` is the slide of XSlide. Failures
// are reported by the export itself.
void SaveFile(Powerpoint& powerpoint, SaveOption option, const QString& path, qint16 chosen);

}  // namespace slidevane
