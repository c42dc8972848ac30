#pragma once

// What a screen reader is told of a menu item: its caption without the accelerator marker and without
// the blanks that line the key names up on the screen ("データの新規作成(N)    Ctrl+N" is named
// "データの新規作成(N) Ctrl+N"); the spoken captions keep their own text.

#include <QString>

namespace tesma {

QString AccessibleMenuCaption(const QString& caption);

// Makes every menu item of the program describe itself so; once is enough, again does nothing.
void InstallMenuItemAccessibility();

}  // namespace tesma
