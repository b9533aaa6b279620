/*
 * Measures what each control's text needs and lays a row out again from left to right. NeededWidth
 * picks the measure by control type, and FitToText only ever grows a control. FitRow walks the row
 * remembering the previous widget and that widget's right edge in the form, so each gap is
 * measured against where the form placed things, not where earlier fits moved them. A group box
 * first fits its inner row recursively, then widens to cover it.
 */
#include "app/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace {

// Pixels kept between neighbours that the form set further apart, and
// between a group box's frame and what it holds.
constexpr int kGap = 3;

// The width an indicator button needs: what its style takes for the
// indicator and the spacing, and the text.
int IndicatorButtonWidth(const QAbstractButton* b, QStyle::SubElement contents) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  // The contents rect comes from an option built from the button; its width, taken away from the
  // button's width, leaves what the indicator and spacing take.
  const QRect room = b->style()->subElementRect(contents, &opt, b);
  int text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
  if (!b->icon().isNull()) text += b->iconSize().width() + 4;
  // For example, a button 100 wide whose contents rect is 80, with text 90 wide, needs 100 - 80 +
  // 90 = 110.
  return b->width() - room.width() + text;
}

int NeededWidth(const QWidget* w) {
  if (auto* box = qobject_cast<const QCheckBox*>(w)) return IndicatorButtonWidth(box, QStyle::SE_CheckBoxContents);
  if (auto* radio = qobject_cast<const QRadioButton*>(w))
    return IndicatorButtonWidth(radio, QStyle::SE_RadioButtonContents);
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QLabel*>(w)) return w->sizeHint().width();
  // Other controls report their current width, so FitToText never changes them.
  return w->width();
}

int Right(const QWidget* w) { return w->x() + w->width(); }

void MoveBy(const FormItem& item, int dx) {
  item.control->move(item.control->x() + dx, item.control->y());
  for (const FormItem& inner : item.inside) MoveBy(inner, dx);
}

}  // namespace

void FitToText(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap()) {
    const int height = label->heightForWidth(label->width());
    if (height > label->height()) label->resize(label->width(), height);
    return;
  }
  const int width = NeededWidth(control);
  if (width > control->width()) control->resize(width, control->height());
}

void FitRow(const std::vector<FormItem>& row) {
  const QWidget* before = nullptr;
  int beforeFormRight = 0;
  for (const FormItem& item : row) {
    QWidget* w = item.control;
    const QRect form = w->geometry();
    if (before) {
      // For example, with a form gap of 10, a previous right of 120 and a form left of 110, gap
      // clamps to 3 and overlap is 120 + 3 - 110 = 13.
      const int gap = std::clamp(form.left() - beforeFormRight, 0, kGap);
      const int overlap = Right(before) + gap - form.left();
      const bool button = item.inside.empty() && qobject_cast<QPushButton*>(w);
      if (overlap > 0 && button) w->setGeometry(form.adjusted(overlap, 0, 0, 0));
      else if (overlap > 0) MoveBy(item, overlap);
    }
    if (item.inside.empty()) {
      FitToText(w);
    } else {
      int heldRight = 0;
      for (const FormItem& inner : item.inside) heldRight = std::max(heldRight, Right(inner.control));
      // The margin is taken before the inner fit, so it reflects the form's layout.
      const int margin = std::clamp(Right(w) - heldRight, 0, kGap);
      FitRow(item.inside);
      for (const FormItem& inner : item.inside) heldRight = std::max(heldRight, Right(inner.control));
      if (heldRight + margin > Right(w)) w->resize(heldRight + margin - w->x(), w->height());
    }
    before = w;
    // form.right() is inclusive, so the +1 gives x plus width.
    beforeFormRight = form.right() + 1;
  }
}
