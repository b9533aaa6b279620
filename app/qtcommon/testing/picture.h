// Pictures of windows that a test run keeps for a look by eye.
#pragma once

#include <QString>

class QWidget;

// Saves the window as dir/name.png, making dir when needed; false when the
// picture could not be saved.
bool KeepPicture(QWidget* window, const QString& dir, const QString& name);
