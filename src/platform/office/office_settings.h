#pragma once

#include "platform/office/office_memory.h"
#include "platform/office/office_tunables.h"
#include "platform/slide_size.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace slidevane {

// Takes the one line that tells the user the office runs in a way they would not expect
// (without a sandbox, on a fresh profile instead of the kept one).
using OfficeWarning = std::function<void(const QString& line)>;

// Writes that line on standard error, where a program without a window says such things.
void WarnOnStandardError(const QString& line);

// How the office engine finds, runs and supervises LibreOffice: what a user or a test may want
// to change. The engine's fixed waits and counts are in office_tunables.h.
struct OfficeSettings {
    // The office program itself (soffice.bin); empty looks in the usual places.
    QString program;
    // Longest wait for a started office to accept the connection. A healthy one takes a few
    // seconds, a fresh profile's set-up included.
    std::chrono::milliseconds startTimeout{std::chrono::seconds(30)};
    // Longest wait for any one call into the office (opening a large deck included); the
    // office is ended when a call takes longer.
    std::chrono::milliseconds callTimeout{std::chrono::seconds(120)};
    // The most memory, in bytes, that one office may hold while it starts or a call into it
    // runs; an office that holds more is ended, and the deck it was opening or drawing is
    // reported as needing more memory than this. 0: no limit.
    std::uint64_t memoryLimit = OfficeMemory::defaultLimit();
    // The most memory, in bytes, that all the offices hold together. An office holding only
    // decks loaded ahead, or nothing, gives way when they would hold more (what it loaded loads
    // again when the job gets there); one office's limit is never above it, so that a deck is
    // judged the same however many offices run. 0: no limit.
    std::uint64_t poolMemoryLimit = OfficeMemory::defaultPoolLimit();
    // The warm office is ended this long after the last instance was released: a job that
    // follows soon finds it running, an idle program gives its memory back.
    std::chrono::milliseconds idleShutdown{std::chrono::seconds(15)};
    // Offices in work at once: the first serves the job, the others load and draw its next
    // presentations ahead. 0: one per core, as far as the memory available allows.
    int offices = 0;
    // What an office with a deck open takes at most for usual decks (measured: 250 to 550 MiB
    // resident); the default count of offices leaves each this much of the memory available,
    // and a deck is loaded ahead only while that much is left within the pool's limit.
    qint64 memoryPerOffice = qint64(600) << 20;
    // Slides an office draws ahead of the job wait in memory up to this many bytes for one deck
    // (a presentation at 96 dpi: about two dozen slides)...
    qint64 aheadPictureBudget = qint64(64) << 20;
    // ... and up to this many for all the offices that load ahead together; one slide is drawn
    // whatever its size.
    qint64 poolPictureBudget = qint64(256) << 20;
    // A deck the job wants every slide of, with at least this many left to draw when it opens
    // it and nothing left to load ahead, is drawn in part by an idle office too; 0: never.
    int splitLeastSlides = kSplitLeastSlides;
    // Slides of an open deck drawn ahead of the one the program copies while it goes through
    // them in order: with two under way the office never waits for the program to read one.
    std::size_t slidesAhead = 2;
    // How big slide pictures are drawn: a resolution or a size in pixels.
    SlideSize slideSize;
    // Loads also read each slide's title, text and speaker notes (a job that records them).
    bool slideText = false;
    // The job copies no hidden slide: none is drawn ahead.
    bool skipHidden = false;
    // The office's private profile, kept between runs so that a start skips the profile's
    // set-up and the restart that follows it; empty: "office-profile" in the user's cache
    // folder. Another copy of the program using it already means a temporary profile instead.
    QString keptProfile;
    // The office runs in a sandbox (bubblewrap): no network, and write access only to its own
    // folders. Where bubblewrap is missing or cannot isolate it, it runs as it is.
    bool sandbox = true;
    // The bubblewrap program; empty: "bwrap" on the search path.
    QString bubblewrap;
    // Takes the one line about an unexpected way of running; empty: standard error.
    OfficeWarning warn;
};

// The office program to start when the settings name none; empty when none is installed.
QString FindOfficeProgram();

}  // namespace slidevane
