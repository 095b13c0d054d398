#pragma once

#include <QString>

namespace slidevane {

class Settings;

// When a window job shows its problems: a box for each as it happens (someone is watching),
// or all of them in one list after the job (nobody is, and the job must not wait on a box).
enum class ProblemTiming { AsTheyHappen, AtTheEnd };

// The stored choice; as they happen when none is stored or the store cannot be read.
ProblemTiming ReadProblemTiming(Settings& settings);
void WriteProblemTiming(Settings& settings, ProblemTiming timing);

// The menu's words for a choice.
QString ProblemTimingText(ProblemTiming timing);

}  // namespace slidevane
