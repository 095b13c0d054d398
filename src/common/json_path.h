#pragma once

#include <QJsonObject>
#include <QString>

namespace slidevane {

// Puts a path into a JSON record that any parser reads, whatever bytes the name holds: `key`
// gets the path as text (bytes that are not UTF-8 appear as U+FFFD, as messages show them), and
// only when there are such bytes, `key` + "_bytes" gets every byte of the path in base64, so
// that a program can still open the very file.
void PutJsonPath(QJsonObject& record, const QString& key, const QString& path);

// The path a record holds under `key`, its bytes as PutJsonPath stored them.
QString JsonPath(const QJsonObject& record, const QString& key);

}  // namespace slidevane
