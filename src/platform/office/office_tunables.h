#pragma once

// The office engine's fixed waits, intervals and counts, each with why it has its value. What a
// user or a test may want to change is in OfficeSettings instead.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace slidevane {

// More offices than this gain nothing on any machine the program runs on, and each costs a
// start and a profile.
inline constexpr int kMostOffices = 32;

// Decks an office holds loaded ahead for the job: with one, an office that has drawn what the job
// wants from its deck waits idle until the job gets there; a second keeps it working meanwhile,
// for one more deck's memory in the office.
inline constexpr int kLoadsAheadPerOffice = 2;

// What loading a deck costs an office, in slides it could draw meanwhile: a fixed part and a
// part per slide of the deck. Measured with bench/split_costs.py on the bench's long set (2
// cores, 96 dpi): a 4- or 5-slide deck loads in 0.06 s, the 100-slide deck in 0.705 s, and a
// slide draws in 0.021 s; so 3 slides plus 31 per hundred of the deck.
inline constexpr int kLoadInSlides = 3;
inline constexpr int kLoadInSlidesPerHundred = 31;
// A deck the job opens, with nothing left to load ahead, is split across an idle office only
// when that office's load plus half the slides left clearly undercuts the slides left drawn in
// one office: the job's part ends at least a quarter sooner, (left + load) / 2 <= 3/4 left, or
// load <= left / 2. For a deck of n slides none drawn ahead, 3 + 0.31 n <= n / 2 from 16 slides.
inline constexpr int kSplitLeastSlides = 16;

// While the job waits for a picture, how often it looks whether an office has become free for
// the next file, or the office it waits for has drawn the last slide the job wants of its deck
// (only reading it back is left, and the office may go on): an office idles no longer than
// this, and a look costs next to nothing.
inline constexpr std::chrono::milliseconds kWaitSlice{1};

// Starts of the first office that failed in a row after which a job stops trying for the files
// that are left: an office that will not start is not waited for once per file.
inline constexpr int kFailedStartsToGiveUp = 2;

// A new profile has the office finish its set-up and ask to be started again, once; more starts
// than these in a row mean something else keeps it from coming up. On the program's thread...
inline constexpr int kStartAttempts = 3;
// ... and for a start in the background, counting the starts made again after the first.
inline constexpr int kWarmRestarts = 3;

// How often a starting office's pipe is tried: a start takes seconds, a try next to nothing.
inline constexpr std::chrono::milliseconds kPipeRetryInterval{50};

// An office asked to end is gone well within this (and a call to end it may take no longer);
// one that is not is killed.
inline constexpr std::chrono::milliseconds kShutdownWait{3000};

// Killed offices have ended well within this; the temporary folder they wrote in goes only then.
// Short, since the program itself is being ended from outside meanwhile.
inline constexpr std::chrono::milliseconds kAbandonWait{500};

// An office that crashed during a call has ended, sandbox and all, well within this, even on a
// busy machine where its crash handler takes a while to write what it writes; only then does its
// exit status tell a crash from a kill from outside.
inline constexpr std::chrono::milliseconds kLossSettle{3000};

// A killed process is reaped within this, however busy the machine.
inline constexpr std::chrono::milliseconds kKillWait{10000};

// How often a process whose end is awaited is looked at: its end is seen soon enough, and the
// looks cost nothing worth counting.
inline constexpr std::chrono::milliseconds kExitPollInterval{5};

// How often the memory of watched offices is read: an office that grows a few hundred megabytes
// a second passes its limit by a fraction of that at most.
inline constexpr std::chrono::milliseconds kMemoryInterval{150};

// What the offices of a pool leave of the memory available when the program starts, by default:
// the program's own pictures, the encoding workers and the rest of the desktop stay well inside
// it, and the system does not start swapping or killing.
inline constexpr std::uint64_t kPoolMemoryReserve = std::uint64_t(1) << 30;

// An office the job waits for that has been stopped this long (SIGSTOP, as a debugger or a frozen
// session leaves it) gives way and the deck is loaded where the job is: long enough that a
// stop and continue from a shell or a debugger's quick look passes unharmed, far below the call
// timeout that would otherwise end it.
inline constexpr std::chrono::milliseconds kStallBound{3000};

// A sandbox's processes and the office's own helpers number a handful; a search for the office
// below them that meets far more has gone astray.
inline constexpr std::size_t kMostProcessesSearched = 256;

// How often the window's event loop looks whether the office starting in the background is
// ready: the answer comes without a visible delay, and a look costs nothing worth counting.
inline constexpr std::chrono::milliseconds kProbeInterval{20};

// Bubblewrap's trial run ends within milliseconds where it works; one that has not ended after
// this will not.
inline constexpr std::chrono::milliseconds kSandboxTrialWait{10000};

// The warm-up draws its slide at the usual resolution, the one most jobs use.
inline constexpr double kWarmUpDotsPerInch = 96.0;

}  // namespace slidevane
