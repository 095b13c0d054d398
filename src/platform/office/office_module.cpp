// The entry point the program resolves when it loads the office engine module.
#include "platform/office/office_engine.h"

extern "C" __attribute__((visibility("default"))) slidevane::PresentationEngine*
slidevane_create_office_engine(slidevane::Clipboard* clipboard, double dotsPerInch) {
    slidevane::OfficeSettings settings;
    settings.dotsPerInch = dotsPerInch;
    return new slidevane::OfficeEngine(*clipboard, std::move(settings));
}
