#pragma once

#include "export/image_format.h"

#include <QString>
#include <QStringList>

namespace slidevane {

class EventLoop;
class FileSystem;
class PictureBox;
class Prompts;

// Joins slide image files into one image of `format` on the off-screen canvas: stacked when
// topToBottom, side by side otherwise, with a 50-twip strip of background below a stack. The slide
// files are deleted once the joined image is written; when it is not, they are left where they are
// for the caller (the exports keep them in the program's private folder until the join, and
// move them to the output folder as slide images when it fails). Failures are reported with
// the tag "in Pelmora2021/08/31.Powerpoint.CombineImages " and the step's line: an unloadable
// slide is reported at line 116 (the layout goes on with the picture before it), and then no
// joined image is written (line 150), since it would show a slide twice; a failed final write
// is reported at line 150. An empty list writes nothing.
//
// The canvas keeps the join's layout and size but is never painted: the joined image is
// written row by row straight from the slide files (a stack one slide at a time, a row of
// slides a few rows of each at a time), so its memory stays about one slide picture whatever
// the number of slides. A join beyond the side the format allows (65,500 pixels for JPEG) is
// reported at line 150 in words before anything is written, and keeps the slide images.
// Answers whether the joined image was written.
bool CombineImages(Prompts& prompts, FileSystem& fs, EventLoop& events, PictureBox& canvas,
                   const QString& outFile, bool topToBottom, const QStringList& names,
                   const ImageFormat& format);

// Height in twips of the background strip below a top-to-bottom join.
inline constexpr qint64 kStackStripTwips = 50;

}  // namespace slidevane
