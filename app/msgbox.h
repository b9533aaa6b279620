// Message boxes of the windows, and the sink that shows the message boxes and
// beeps that code without a window asks for.
#pragma once

#include <QMessageBox>
#include <QString>

#include "app/qtcommon/noticesink.h"

class QWidget;

// A modal message box; caption empty = the program's name. Returns the
// button pressed.
QMessageBox::StandardButton AppMessageBox(QWidget* parent, const QString& text, const QString& caption = QString(),
                                          QMessageBox::Icon icon = QMessageBox::Warning,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The speaker's beep (frequency in Hz, duration in ms).
void Beep(unsigned frequency, unsigned durationMs);
// Beeps asked for so far, for tests; reading clears them.
unsigned TakeBeepCount();

// Shows notices from code without a window on the user-interface thread.
void InstallNoticeSink();
