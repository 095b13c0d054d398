#pragma once

#include <QString>

namespace slidevane {

// What a save job did, for the line under its "Done.".
struct JobCounts {
    int images = 0;             // image files written
    int listed = 0;             // files in the list when the job began
    int attempted = 0;          // of those, files the job began to save
    int filesWithProblems = 0;  // files that had a failure report
    QString endCause;           // why a failure ended the job early, or empty
};

// "412 images, 3 files with problems"; "12 images, no problems"; files the job never came to
// (it was stopped, or it ended early) are added: ", 17 files not attempted", with the cause
// when a failure ended the job: ", 17 files not attempted: the output folder is gone".
QString JobCountsText(const JobCounts& counts);

}  // namespace slidevane
