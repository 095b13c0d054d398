#pragma once

#include <QString>

namespace slidevane {

// The product name: the window caption, and the source of the application title.
inline const QString kProductName = QStringLiteral("Slidevane");

// The product name cut at its last blank until it is at most 40 characters long; Failure 5
// when a longer name has no blank left to cut at.
QString ApplicationTitleOf(const QString& productName);

// Makes the title of the product name the application title: the title the platform shows for
// the program and the title of every box opened without one of its own.
void SetApplicationTitle();

}  // namespace slidevane
