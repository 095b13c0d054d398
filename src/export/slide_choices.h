#pragma once

namespace slidevane {

// What a job does with hidden slides and what it records of each deck, beside its images.
struct SlideChoices {
    // Hidden slides get no image and are left out of joined images; the others keep the deck's
    // own numbers.
    bool skipHidden = false;
    // Each deck's slides (hidden or not, and what they say) and each image's SHA-256 go into
    // the deck's record (Powerpoint::lastDeck). The engine must have been asked for the slides'
    // text (PresentationEngine::setSlideText) before the decks are opened.
    bool facts = false;
    // The font families each deck asks for, with what each is drawn with, go into the deck's
    // record (DeckRecord::fonts). The engine reads them with the slides' text
    // (PresentationEngine::setSlideText).
    bool fonts = false;
};

}  // namespace slidevane
