#include "app/qtcommon/testing/cliptext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QToolButton>

namespace {

// A text and the part of its control it is drawn in (control coordinates).
struct TextPlace {
  const QWidget* control;  // where the room is measured
  QString text;
  QSize needed;
  QRect room;
};

QSize TextSize(const QWidget* w, const QString& text) { return w->fontMetrics().size(Qt::TextShowMnemonic, text); }

// The part of the control that its parents do not cut off.
QRect UncutRect(const QWidget* w) {
  QRect r = w->rect();
  for (const QWidget* child = w; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    r = r.intersected(parent->rect().translated(-w->mapTo(parent, QPoint(0, 0))));
  }
  return r;
}

// The room, less what the control's later siblings, drawn over it, cover
// across its middle line (a group box draws only its frame and title there).
QRect UncoveredRoom(const QWidget* w, QRect room) {
  const int middle = room.center().y();
  const QWidget* parent = w->parentWidget();
  if (!parent) return room;
  const QObjectList& siblings = parent->children();
  for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
    auto* s = qobject_cast<const QWidget*>(siblings[i]);
    if (!s || !s->isVisible() || s->isWindow() || qobject_cast<const QGroupBox*>(s)) continue;
    const QRect cover = s->geometry().translated(-w->pos());
    if (!cover.intersects(room) || cover.top() > middle || cover.bottom() < middle) continue;
    if (cover.left() > room.left()) room.setRight(cover.left() - 1);
    else room.setLeft(cover.right() + 1);
  }
  return room;
}

// The room a line edit (an editable combo box's) leaves its text: what the
// frame leaves, less the edit's own text margins and its 2 pixels each side;
// the cursor after the last character takes one more pixel.
TextPlace LineEditPlace(const QLineEdit* edit, const QString& text) {
  QStyleOptionFrame panel;
  panel.initFrom(edit);
  panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken;
  QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
  r = r.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
  QSize needed = TextSize(edit, text);
  needed.rwidth() += 1;
  return {edit, text, needed, r};
}

void ButtonPlaces(const QAbstractButton* b, std::vector<TextPlace>& out) {
  if (b->text().isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QSize needed = TextSize(b, b->text());
  QRect room;
  if (qobject_cast<const QCheckBox*>(b)) {
    room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
  } else if (qobject_cast<const QRadioButton*>(b)) {
    room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
  } else if (auto* push = qobject_cast<const QPushButton*>(b)) {
    if (push->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
    room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  } else if (qobject_cast<const QToolButton*>(b)) {
    const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
    room = b->rect().adjusted(frame, frame, -frame, -frame);
    needed.setHeight(0);  // the text goes under the icon
  } else {
    return;
  }
  if (!b->icon().isNull() && !qobject_cast<const QToolButton*>(b)) needed.rwidth() += b->iconSize().width() + 4;
  out.push_back({b, b->text(), needed, room});
}

void ComboPlaces(const QComboBox* c, std::vector<TextPlace>& out) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  opt.frame = c->hasFrame();
  opt.subControls = QStyle::SC_All;
  const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  // Every entry: the box must be able to show any of them.
  for (int i = 0; i < c->count(); ++i) {
    const QString text = c->itemText(i);
    if (text.isEmpty()) continue;
    if (c->isEditable() && c->lineEdit()) out.push_back(LineEditPlace(c->lineEdit(), text));
    else out.push_back({c, text, TextSize(c, text), field.adjusted(1, 0, -1, 0)});
  }
}

void LabelPlaces(const QLabel* l, std::vector<TextPlace>& out) {
  if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return;
  const int m = l->margin();
  const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
  if (l->wordWrap()) {
    // Wrapped at the label's width: a word longer than the width, or more
    // lines than its height holds, is cut.
    const QRect used = l->fontMetrics().boundingRect(room, int(l->alignment()) | Qt::TextWordWrap, l->text());
    out.push_back({l, l->text(), used.size(), room});
  } else {
    out.push_back({l, l->text(), TextSize(l, l->text()), room});
  }
}

void GroupBoxPlaces(const QGroupBox* g, std::vector<TextPlace>& out) {
  if (g->title().isEmpty()) return;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = g->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  // The title may take the box's width from where it starts.
  const QRect room(label.left(), label.top(), g->width() - label.left(), label.height());
  out.push_back({g, g->title(), TextSize(g, g->title()), room});
}

QString Describe(const QWidget* w, const TextPlace& p, const QRect& room) {
  const QWidget* page = w->parentWidget() ? w->parentWidget() : w;
  return QString("%1 \"%2\" on %3: needs %4x%5, has %6x%7")
      .arg(w->metaObject()->className(), p.text, page->metaObject()->className())
      .arg(p.needed.width())
      .arg(p.needed.height())
      .arg(room.width())
      .arg(room.height());
}

}  // namespace

QStringList ClippedTexts(const QWidget* root, const TextRoomFn& customRoom) {
  QStringList clipped;
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    std::vector<TextPlace> places;
    if (auto custom = customRoom ? customRoom(w) : std::nullopt) {
      if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        places.push_back({w, b->text(), TextSize(w, b->text()), *custom});
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
      ButtonPlaces(b, places);
    } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
      ComboPlaces(c, places);
    } else if (auto* l = qobject_cast<const QLabel*>(w)) {
      LabelPlaces(l, places);
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
      GroupBoxPlaces(g, places);
    }
    for (const TextPlace& p : places) {
      // In the control's coordinates (an editable combo box's text is its
      // line edit's).
      const QPoint offset = p.control->mapTo(w, QPoint(0, 0));
      const QRect room = UncoveredRoom(w, p.room.intersected(UncutRect(p.control)).translated(offset));
      if (p.needed.width() > room.width() || p.needed.height() > room.height()) clipped << Describe(w, p, room);
    }
  }
  return clipped;
}
