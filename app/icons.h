// The program's icons, drawn in code: the tab icons of the view and the
// update wizard's button icons (by their resource numbers), and the program
// icon.
#pragma once

#include <QIcon>

QIcon TabIcon(int resourceId);
QIcon ProgramIcon();
// The update wizard's button icons: 157 cancel, 158 next, 159 finish.
QIcon SkinIcon(int resourceId);
