#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

namespace slidevane {

// Sets up the office's private profile for decks nobody vouches for: no picture or other
// content linked by URL is fetched (no folder counts as trusted, so every deck's links are
// blocked), no macro, Basic code or plug-in runs, no hyperlink is followed, no crash report
// is sent and the remote control stays off. Written through the office's configuration, so
// the settings stay in the kept profile; throws UNO exceptions.
void HardenOfficeProfile(
    const ::com::sun::star::uno::Reference<::com::sun::star::uno::XComponentContext>& office);

}  // namespace slidevane
