/*
 * Fills an ImageRecord for a written image. The first function works from encoded bytes already in
 * memory. The second opens the file by its path bytes, takes the byte count from the file and the
 * pixel size from the image header, and can hash the contents.
 */
#include "export/image_facts.h"

#include "common/paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <unistd.h>

namespace slidevane {

ImageRecord ImageFactsOfBytes(const QString& path, qint16 slide, const QByteArray& bytes,
                              QSize size, bool hash) {
    ImageRecord record{path, slide, size.width(), size.height(), bytes.size(), {}};
    if (hash) record.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return record;
}

ImageRecord ImageFactsOfFile(const QString& path, qint16 slide, bool hash) {
    ImageRecord record{path, slide, 0, 0, 0, {}};
    // Through the path's own bytes, as the image was written.
    const int descriptor = ::open(PathBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened gives a record of zeros with no hash, not a failure.
    if (descriptor < 0) return record;
    QFile file;
    // When QFile does not take the descriptor, it is closed here. Once taken, AutoCloseHandle
    // closes it with the QFile.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return record;
    }
    record.bytes = file.size();
    {
        QImageReader reader(&file);
        const QSize size = reader.size();
        record.width = size.width();
        record.height = size.height();
    }
    // Reading the header moved the file position, so hashing starts again from byte 0. A failed
    // seek or read leaves sha256 empty.
    if (hash && file.seek(0)) {
        QCryptographicHash sha(QCryptographicHash::Sha256);
        if (sha.addData(&file)) record.sha256 = sha.result();
    }
    return record;
}

}  // namespace slidevane
