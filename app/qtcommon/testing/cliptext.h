// Whether a window's controls show their whole texts. A control clips its
// text when the text, at the control's own font, needs more room than the
// control leaves it once its style has drawn the indicator, frame, arrow or
// margins it needs, or when the control reaches beyond a parent that cuts
// it off or under a later sibling drawn over it. Labels, check boxes, radio
// buttons, push and tool buttons, combo boxes (every entry) and group box
// titles are looked at.
#pragma once

#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Where a control of a kind the check does not know draws its text (widget
// coordinates); nullopt for the kinds it knows.
using TextRoomFn = std::function<std::optional<QRect>(const QWidget*)>;

// One line for every visible control under root that clips its text,
// naming the control, the text, the room it needs and the room it has.
QStringList ClippedTexts(const QWidget* root, const TextRoomFn& customRoom = {});
