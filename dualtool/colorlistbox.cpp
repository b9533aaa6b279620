/*
 * Implements the log list. Each line's COLORREF is stored on its item under a user role, and a
 * delegate paints the line from that colour, choosing the text and background by selection and
 * enabled state. AddLine and ReplaceLast keep the newest lines in view through SetTopIndex and
 * grow the horizontal extent from the longest line's length. The delegate's size hint reads that
 * extent back, so every row is as wide as the widest line estimated so far. ResetContent puts the
 * length and the extent back to their starting values.
 */
#include "dualtool/colorlistbox.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace vantorel {

namespace {
// The colour of each line is stored on its item under this role, beside the display text, and
// GetItemData reads it back from there.
constexpr int kColorRole = Qt::UserRole;
// The horizontal extent is estimated, not measured: a 40-character longest line gives 6 * 40 = 240
// pixels, whatever the font.
constexpr int kPixelsPerChar = 6;
}  // namespace

// Draws one line: the item colour on a selected line's background, the
// inverse colour for its text; black lines in the style's text colours.
class CColorListBox::Painter : public QStyledItemDelegate {
 public:
  explicit Painter(CColorListBox* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() < 0) return;
    const COLORREF color = index.data(kColorRole).toUInt();
    // Each channel of the 0x00BBGGRR value is flipped, so red RGB(255,0,0) becomes RGB(0,255,255).
    const COLORREF inverse = RGB(255 - (color & 0xFF), 255 - ((color >> 8) & 0xFF), 255 - ((color >> 16) & 0xFF));
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    p->save();
    // A selected line takes its own colour as the background; any other line gets the system
    // window colour.
    p->fillRect(option.rect, ToQColor(selected ? color : GetSysColor(COLOR_WINDOW)));
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.rect = option.rect;
      focus.state = option.state;
      list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, list_);
    }
    COLORREF text;
    // A coloured line keeps its colour unless it is selected (the inverse over its own colour) or
    // disabled (grey). A black line uses the highlight, grey or window-text system colours, so it
    // stays readable on the system background.
    if (color != RGB(0, 0, 0))
      text = selected ? inverse : !enabled ? GetSysColor(COLOR_GRAYTEXT) : color;
    else
      text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                                                    : GetSysColor(COLOR_WINDOWTEXT);
    p->setPen(ToQColor(text));
    p->setFont(option.font);
    p->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }

  // Every row reports the same size, which matches setUniformItemSizes. The width is the current
  // extent, so the view can scroll sideways to the longest line.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(list_->GetHorizontalExtent(), list_->ItemHeight());
  }

 private:
  CColorListBox* list_;
};

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new Painter(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUniformItemSizes(true);
  // Starts at 1 pixel, the same value ResetContent restores.
  SetHorizontalExtent(1);
}

void CColorListBox::AddLine(const QString& text, COLORREF color) {
  auto* item = new QListWidgetItem(text);
  item->setData(kColorRole, static_cast<uint>(color));
  addItem(item);
  // Sets the scroll position to count - 2: with 5 lines it becomes 3, and a single line leaves it
  // alone.
  if (count() > 1) SetTopIndex(count() - 2);
  // Only growth changes the extent, so removing or replacing a long line leaves the list wide
  // until ResetContent.
  if (text.size() > longest_) {
    longest_ = static_cast<int>(text.size());
    SetHorizontalExtent(kPixelsPerChar * longest_);
  }
}

void CColorListBox::ReplaceLast(const QString& text, COLORREF color) {
  if (count() > 0) {
    // takeItem hands ownership of the item back, which is why it is deleted here.
    delete takeItem(count() - 1);
    // Scrolls to the new last line; AddLine then adds the replacement and scrolls again.
    if (count() > 0) SetTopIndex(count() - 1);
  }
  AddLine(text, color);
}

QString CColorListBox::GetLastLine() const { return count() > 0 ? item(count() - 1)->text() : QString(); }

void CColorListBox::ResetContent() {
  clear();
  longest_ = 0;
  SetHorizontalExtent(1);
}

QString CColorListBox::GetText(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->text() : QString();
}

COLORREF CColorListBox::GetItemData(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(kColorRole).toUInt() : 0;
}

int CColorListBox::GetTopIndex() const { return verticalScrollBar()->value(); }

void CColorListBox::SetTopIndex(int index) {
  // Pending layout runs first so the scroll bar's range already covers new items; otherwise
  // setValue would be clamped to the old range.
  executeDelayedItemsLayout();
  verticalScrollBar()->setValue(index);
}

void CColorListBox::SetHorizontalExtent(int pixels) {
  extent_ = pixels;
  // The delegate's sizeHint reads the extent, so the items are laid out again to pick up the new
  // width.
  scheduleDelayedItemsLayout();
}

// The style's indicator (check-box) height serves as the row height.
int CColorListBox::ItemHeight() const { return style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this); }

}  // namespace vantorel
