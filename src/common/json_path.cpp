/*
 * Stores paths in JSON records as readable text, plus a base64 copy of the raw bytes when that
 * text loses bytes. Reads them back preferring that copy.
 */
#include "common/json_path.h"

#include "common/paths.h"

#include <QByteArray>

namespace slidevane {

namespace {

QString bytesKey(const QString& key) {
    return key + QStringLiteral("_bytes");
}

}  // namespace

void PutJsonPath(QJsonObject& record, const QString& key, const QString& path) {
    const QString shown = DisplayPath(path);
    record.insert(key, shown);
    const QByteArray bytes = PathBytes(path);
    if (shown.toUtf8() != bytes)
        record.insert(bytesKey(key), QString::fromLatin1(bytes.toBase64()));
}

QString JsonPath(const QJsonObject& record, const QString& key) {
    const QJsonValue bytes = record.value(bytesKey(key));
    // The base64 copy, when present, wins over the lossy text.
    if (bytes.isString()) return PathFromBytes(QByteArray::fromBase64(bytes.toString().toLatin1()));
    return record.value(key).toString();
}

}  // namespace slidevane
