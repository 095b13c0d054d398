#include "export/image_resolution.h"

#include "platform/settings.h"

namespace slidevane {

std::optional<int> ParseResolution(const QString& text) {
    const QString trimmed = text.trimmed();
    // Digits only: toInt alone would take a sign and, in some forms, other bases.
    if (trimmed.isEmpty() || trimmed.size() > 4) return std::nullopt;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int dots = trimmed.toInt();
    if (dots < kLowestResolution || dots > kHighestResolution) return std::nullopt;
    return dots;
}

std::optional<int> ParsePixelSide(const QString& text, int largest) {
    const QString trimmed = text.trimmed();
    // Digits only, and few enough that the number cannot overflow.
    if (trimmed.isEmpty() || trimmed.size() > 9) return std::nullopt;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int side = trimmed.toInt();
    if (side < 1 || side > largest) return std::nullopt;
    return side;
}

int ReadResolution(Settings& settings) {
    return ParseResolution(
               settings.ReadSetting(kResolutionSetting, QString::number(kScreenResolution)))
        .value_or(kScreenResolution);
}

}  // namespace slidevane
