#pragma once

#include <QString>
#include <QStringList>

namespace slidevane {

// The five save options, in selector order.
namespace option {
inline const QString EachSlide =
    QStringLiteral("Save each slide as separate image for all slides in file");
inline const QString AllSlidesAsOne = QStringLiteral("Save all slides as one big image");
inline const QString FirstSlide = QStringLiteral("Save first slide as one image");
inline const QString SecondSlide = QStringLiteral("Save second slide as one image");
inline const QString XSlide = QStringLiteral("Save x slide as one image");
}  // namespace option

inline QStringList SaveOptions() {
    return {option::EachSlide, option::AllSlidesAsOne, option::FirstSlide, option::SecondSlide,
            option::XSlide};
}

}  // namespace slidevane
