// The line under a job's "Done.".
#include "export/job_counts.h"

#include <gtest/gtest.h>

using namespace slidevane;

TEST(JobCounts, SayWhatTheJobDid) {
    const struct {
        JobCounts counts;
        const char* text;
    } cases[] = {
        {{412, 20, 20, 3, {}}, "412 images, 3 files with problems"},
        {{12, 4, 4, 0, {}}, "12 images, no problems"},
        {{1, 1, 1, 1, {}}, "1 image, 1 file with problems"},
        {{0, 0, 0, 0, {}}, "0 images, no problems"},
        {{12345, 30, 13, 1, {}}, "12,345 images, 1 file with problems, 17 files not attempted"},
        {{3, 2, 1, 0, {}}, "3 images, no problems, 1 file not attempted"},
        // Ended by a failure that every file after it would have met: the cause is said.
        {{3, 5, 2, 1, QStringLiteral("the output folder is gone")},
         "3 images, 1 file with problems, 3 files not attempted: the output folder is gone"},
    };
    for (const auto& c : cases) EXPECT_EQ(JobCountsText(c.counts), QString::fromUtf8(c.text));
}
