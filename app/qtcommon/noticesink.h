// The sink for the message boxes and beeps that code without a window asks
// for (platform/notify.h): they are shown on the user-interface thread.
#pragma once

#include <QString>
#include <functional>

// Shows one message box (text, caption) on the user-interface thread.
using NoticeBoxFn = std::function<void(const QString& text, const QString& caption)>;

// Installs the sink: message boxes go to showBox, beeps to the application's
// beep, both queued to the user-interface thread.
void InstallNoticeSinkWith(NoticeBoxFn showBox);
void RemoveNoticeSink();
