// The program's icons, drawn in code: the tab icons of the view (by their
// resource numbers) and the program icon.
#pragma once

#include <QIcon>

QIcon TabIcon(int resourceId);
QIcon ProgramIcon();
