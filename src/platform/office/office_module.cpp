// The entry point the program resolves when it loads the office engine module.
#include "platform/office/office_engine.h"

extern "C" __attribute__((visibility("default"))) slidevane::PresentationEngine*
slidevane_create_office_engine(slidevane::Clipboard* clipboard, double dotsPerInch, int offices) {
    slidevane::OfficeSettings settings;
    settings.slideSize = slidevane::SlideSize::AtResolution(dotsPerInch);
    settings.offices = offices;
    // For measuring what the sandbox costs, and for a system where it gets in the way.
    settings.sandbox = qgetenv("SLIDEVANE_OFFICE_SANDBOX") != "off";
    return new slidevane::OfficeEngine(*clipboard, std::move(settings));
}
