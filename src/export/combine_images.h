#pragma once

#include <QString>
#include <QStringList>

namespace slidevane {

class EventLoop;
class FileSystem;
class PictureBox;
class Prompts;

// Joins slide image files into one JPEG on the off-screen canvas: side by side when
// topToBottom is 0, stacked otherwise (true is -1), with a 50-twip strip of background below
// a stack. Each slide file is deleted right after it is painted. Failures are reported with
// the tag "in Pelmora2021/08/31.Powerpoint.CombineImages " and the step's line, and the join
// goes on: an unloadable slide (line 116) is replaced by the picture before it, a failed
// final write is reported at line 150. An empty list writes nothing.
//
// The canvas is allocated once, at the joined image's size read from the slide files'
// headers beforehand, so the cost is linear in the size of the result; one slide picture at
// a time is loaded, painted and deleted.
void CombineImages(Prompts& prompts, FileSystem& fs, EventLoop& events, PictureBox& canvas,
                   const QString& outFile, qint16 topToBottom, const QStringList& names);

// Height in twips of the background strip below a top-to-bottom join.
inline constexpr qint64 kStackStripTwips = 50;

}  // namespace slidevane
