#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QIODevice;

namespace slidevane {

// Error numbers of the writer beyond the encoder's own message codes. Encoder refusals carry
// libjpeg's msg_code (JERR_IMAGE_TOO_BIG for a side over 65,500 pixels, for instance); these
// reuse libjpeg's codes for the two conditions the writer detects itself, so every number
// after "GDI+ Error:" means one thing.
namespace jpeg_error {
// The picture is null or has no pixels (libjpeg's JERR_EMPTY_IMAGE).
constexpr int EmptyPicture = 32;
// The file cannot be created, written or put in place (libjpeg's JERR_FILE_WRITE).
constexpr int FileWrite = 37;
}  // namespace jpeg_error

// Fails as every image writer does: Failure 5 "Cannot save the image. GDI+ Error:" and `number`.
[[noreturn]] void RaiseImageWriterError(int number);

// Writes an image file through OutputFile: `encode` puts the image on the device and returns 0,
// or an error number (jpeg_error::FileWrite when the device refused the bytes). The file takes
// its name only once complete; on any failure the target stays as it was.
void WriteImageFile(const QString& fileName, const std::function<int(QIODevice&)>& encode);

// The longest side a JPEG file can have (libjpeg's JPEG_MAX_DIMENSION).
inline constexpr int kJpegLargestSide = 65500;

// Writes the picture as a baseline JPEG at the given quality (0 to 100; libjpeg clamps 0 to 1).
// From quality 90 up the colour is stored at full resolution (4:4:4); below, halved both ways.
// The file name is used unchanged: no extension is added and no folder is created. The file is
// written under a temporary name in the same folder and renamed over the target only once it
// is complete, so a failed write leaves an existing file as it was.
//
// Throws Failure 5 "Cannot save the image. GDI+ Error:" followed by the error number.
void SavePictureAsJpg(const QImage& picture, const QString& fileName, quint8 quality);

// The bytes SavePictureAsJpg would write for the picture, in memory, with the same failures
// but for those of the file; for a caller that writes them itself (see OutputFile::write).
QByteArray EncodeJpeg(const QImage& picture, quint8 quality);

// Fills `row` with row `y` of the picture, as Format_RGB32 pixels; may throw Failure.
using JpegRowSource = std::function<void(int y, uchar* row)>;

// The same for a picture of `size` that never exists whole: its rows are asked for one at a
// time, top to bottom, and encoded as they come, so the memory cost is one row. Pixels equal to
// a Format_RGB32 picture's give the same file, byte for byte. A failure of the row source
// abandons the file and passes on unchanged.
void SaveRowsAsJpg(QSize size, const JpegRowSource& rows, const QString& fileName, quint8 quality);

}  // namespace slidevane
