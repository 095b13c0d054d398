/*
 * Stores the problem-timing choice in the settings as one of two words and reads it back. Any
 * stored text other than the end word gives AsTheyHappen.
 */
#include "mainwindow/problem_timing.h"

#include "common/failure.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

namespace slidevane {

namespace {
const QString kAsTheyHappen = QStringLiteral("AsTheyHappen");
const QString kAtTheEnd = QStringLiteral("AtTheEnd");
}  // namespace

ProblemTiming ReadProblemTiming(Settings& settings) {
    QString stored;
    // A refused read leaves stored empty, which also maps to AsTheyHappen.
    SkipSilently(
        [&] { stored = settings.ReadSetting(settings_key::kShowProblems, kAsTheyHappen); });
    return stored == kAtTheEnd ? ProblemTiming::AtTheEnd : ProblemTiming::AsTheyHappen;
}

void WriteProblemTiming(Settings& settings, ProblemTiming timing) {
    settings.WriteSetting(settings_key::kShowProblems,
                          timing == ProblemTiming::AtTheEnd ? kAtTheEnd : kAsTheyHappen);
}

QString ProblemTimingText(ProblemTiming timing) {
    return timing == ProblemTiming::AtTheEnd
               ? QStringLiteral("Show problems: in one list at the end")
               : QStringLiteral("Show problems: as they happen");
}

}  // namespace slidevane
