#pragma once

#include "platform/settings_keys.h"

#include <QString>

#include <optional>

namespace slidevane {

class Settings;

// The resolution slide images are made at, in dots per inch: a 10 x 7.5 inch slide is
// 960 x 720 pixels at 96 and 3000 x 2250 at 300. Stored as text under "Resolution".
inline const QString kResolutionSetting = settings_key::kResolution;
inline constexpr int kScreenResolution = 96;
inline constexpr int kLowestResolution = 72;
inline constexpr int kHighestResolution = 600;

// The resolution a text names: a whole number from 72 to 600, blanks around it allowed; none
// for anything else.
std::optional<int> ParseResolution(const QString& text);

// The stored resolution; 96 when none is stored or the stored text is not a whole number from
// 72 to 600.
int ReadResolution(Settings& settings);

// Instead of a resolution, the window may store a width in pixels, under "PixelWidth"; the
// height follows each deck's page. Empty when none is chosen.
inline const QString kPixelWidthSetting = settings_key::kPixelWidth;

// The side in pixels a text names: a whole number from 1 to `largest`, blanks around it
// allowed; none for anything else.
std::optional<int> ParsePixelSide(const QString& text, int largest);

}  // namespace slidevane
