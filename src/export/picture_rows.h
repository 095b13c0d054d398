#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace slidevane {

// A picture file read one row at a time, top to bottom, as Format_RGB32 pixels. A JPEG file
// in colour or grey, and a PNG file of 8-bit samples without interlacing, is decoded as it is
// read, so only a few of its rows are in memory at once; any other picture is read whole. The
// pixels are those the image reader gives for the file.
class PictureRows {
  public:
    // Opens the file and reads its header. Failure 53 when it is missing, 481 when it is no
    // picture that can be decoded, or one the image reader would refuse as too large.
    explicit PictureRows(const QString& fileName);
    ~PictureRows();
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;

    QSize size() const;
    // The next row, size().width() pixels of 4 bytes, into `row`. Failure 481 when the data is
    // damaged beyond reading, or every row has been read.
    void readRow(uchar* row);

  private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace slidevane
