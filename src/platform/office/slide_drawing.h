#pragma once

#include "common/failure.h"
#include "platform/slide_size.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <com/sun/star/drawing/XDrawPages.hpp>

#include <atomic>
#include <future>
#include <memory>

namespace slidevane {

class OfficeConnection;

// Which thread waits for a drawing. The job's thread learns why one failed and ends an office
// that stopped answering; a helper thread drawing ahead only learns that it failed, and leaves
// the office to the job's thread, where the same slide is drawn again and fails with its reason.
enum class DrawingThread { Job, Helper };

// Slide `index` (from 0) of `pages`, drawn by `office` as in a slide show, at `size`, and read back
// as an opaque picture. The office draws into `renderFile` plus the drawing's extension, a private
// file that goes again. On the job's thread a failure is thrown, naming the slide; on a helper
// thread it is a null picture.
QImage DrawSlide(OfficeConnection& office,
                 const css::uno::Reference<css::drawing::XDrawPages>& pages, qint32 index,
                 const SlideSize& size, const QString& renderFile, DrawingThread thread);

// The same on a helper thread, which only waits for the office: the picture is read back into
// `picture` on a thread of its own (the one answered), so that the office can go on with the
// next drawing meanwhile. The read's future is valid when the office has drawn it; when it could
// not, the picture is null at once.
std::future<void> DrawSlideThenRead(OfficeConnection& office,
                                    const css::uno::Reference<css::drawing::XDrawPages>& pages,
                                    qint32 index, const SlideSize& size, const QString& renderFile,
                                    std::promise<QImage> picture);

// The same, started on a helper thread of its own.
std::future<QImage> DrawSlideAhead(std::shared_ptr<OfficeConnection> office,
                                   css::uno::Reference<css::drawing::XDrawPages> pages,
                                   qint32 index, SlideSize size, QString renderFile);

// Only has `office` draw slide `index` into `renderFile` plus the drawing's extension, for a
// caller already inside a call into it that removes the drawing itself (DrawingFile); answers
// the picture's pixel size. Throws UNO exceptions.
QSize ExportSlide(OfficeConnection& office,
                  const css::uno::Reference<css::drawing::XDrawPages>& pages, qint32 index,
                  const SlideSize& size, const QString& renderFile);
// The file the office draws into for `renderFile`.
QString DrawingFile(const QString& renderFile);

// The size in pixels of slide `index` drawn at `size`. Throws UNO exceptions.
QSize SlidePixelSize(const css::uno::Reference<css::drawing::XDrawPages>& pages, qint32 index,
                     const SlideSize& size);

// The failure being handled, or, for an office ended for the memory slide `index` made it take,
// one that names the slide.
Failure DrawingFailure(const OfficeConnection& office, qint32 index);

}  // namespace slidevane
