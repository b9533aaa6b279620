/*
 * A table widget whose per-cell state lives in cells_, which runs in parallel to the Qt model's
 * rows and columns. A delegate sends all painting to DrawCell, which draws a cell as a button, a
 * progress bar or plain text. The mouse handlers follow a press on a button cell through
 * pressedRow_, pressedColumn_ and tracking_. A release over a still-pressed, enabled button posts
 * the click message to the parent window, or else to the owner. InsertColumn and InsertItem keep
 * cells_ the same shape as the model, and Valid requires both to agree.
 */
#include "app/listctrlex.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/qtcommon/msgtarget.h"

UINT ListButtonClickMessage() {
  // The static is initialised on the first call only, so every later call returns the same
  // registered id.
  static const UINT id = plat::RegisterWindowMessage("WM_LISTCTRL_BUTTON_CLICK");
  return id;
}

namespace {

// Every cell is drawn by the list itself.
class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(CListCtrlEx* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The selected state comes from the view's style option, not from cells_.
    list_->DrawCell(*p, index.row(), index.column(), option.rect, option.state & QStyle::State_Selected);
  }

 private:
  CListCtrlEx* list_;
};

// The fill around a button cell's frame.
const QColor kWhite(255, 255, 255);

}  // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new CellDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::StrongFocus);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  setWordWrap(false);
  setShowGrid(true);
  setMouseTracking(true);
}

CListCtrlEx::~CListCtrlEx() = default;

int CListCtrlEx::InsertColumn(int column, const QString& title, int width) {
  if (column < 0) return -1;
  // A column past the end is clamped to an append: with 3 columns, InsertColumn(7, ...) inserts at
  // 3 and returns 3.
  column = std::min(column, columnCount());
  insertColumn(column);
  setHorizontalHeaderItem(column, new QTableWidgetItem(title));
  setColumnWidth(column, width);
  // Each existing row gets a default cell at the same index, so every row's width stays equal to
  // the column count.
  for (auto& row : cells_) row.insert(row.begin() + column, ListCell{});
  return column;
}

int CListCtrlEx::InsertItem(int row, const QString& text) {
  if (row < 0) return -1;
  row = std::min(row, rowCount());
  insertRow(row);
  setItem(row, 0, new QTableWidgetItem(text));
  // The new row gets default cells for every current column; the text goes only into column 0's
  // item.
  cells_.insert(cells_.begin() + row, std::vector<ListCell>(columnCount()));
  return row;
}

bool CListCtrlEx::Valid(int row, int column) const {
  // Both the model and cells_ are checked, so any mismatch between them yields null or FALSE
  // instead of an out-of-range index.
  return row >= 0 && row < rowCount() && column >= 0 && column < columnCount() &&
         row < static_cast<int>(cells_.size()) && column < static_cast<int>(cells_[row].size());
}

ListCell* CListCtrlEx::Cell(int row, int column) { return Valid(row, column) ? &cells_[row][column] : nullptr; }

const ListCell* CListCtrlEx::GetCell(int row, int column) const {
  return Valid(row, column) ? &cells_[row][column] : nullptr;
}

ListCell* CListCtrlEx::GetRowCells(int row) {
  // The caller indexes the returned pointer by column, and nothing checks that index against the
  // row's size.
  if (row < 0 || row >= static_cast<int>(cells_.size()) || cells_[row].empty()) return nullptr;
  return cells_[row].data();
}

BOOL CListCtrlEx::SetItemText(int row, int column, const QString& text) {
  if (!Valid(row, column)) return FALSE;
  // A cell without an item gets a new one.
  if (QTableWidgetItem* it = item(row, column)) it->setText(text);
  else setItem(row, column, new QTableWidgetItem(text));
  return TRUE;
}

QString CListCtrlEx::GetItemText(int row, int column) const {
  if (!Valid(row, column)) return {};
  const QTableWidgetItem* it = item(row, column);
  return it ? it->text() : QString();
}

BOOL CListCtrlEx::SetItemColor(int row, int column, COLORREF background, COLORREF text) {
  ListCell* c = Cell(row, column);
  if (!c) return FALSE;
  c->background = background;
  c->text = text;
  RedrawCell(row, column);
  return TRUE;
}

BOOL CListCtrlEx::SetItemButton(int row, int column, const QString& caption, bool enabled) {
  ListCell* c = Cell(row, column);
  if (!c) return FALSE;
  c->button = true;
  c->buttonText = caption;
  c->enabled = enabled;
  RedrawCell(row, column);
  return TRUE;
}

BOOL CListCtrlEx::SetItemProgress(int row, int column, bool showText, const QString& format, int position) {
  ListCell* c = Cell(row, column);
  if (!c) return FALSE;
  c->progress = true;
  c->showProgressText = showText;
  c->progressFormat = format;
  // Only a change of position repaints; changing only the flags or the format with the same
  // position leaves the old drawing until the next repaint.
  if (c->progressPos != position) {
    c->progressPos = position;
    RedrawCell(row, column);
  }
  return TRUE;
}

BOOL CListCtrlEx::SetItemFont(int row, int column, const QFont* font) {
  ListCell* c = Cell(row, column);
  if (!c) return FALSE;
  c->font = font;
  RedrawCell(row, column);
  return TRUE;
}

void CListCtrlEx::DeleteAllItems() {
  // The pressed cell falls back to (0, 0), which Cell treats as absent while the list is empty.
  pressedRow_ = 0;
  pressedColumn_ = 0;
  tracking_ = false;
  cells_.clear();
  setRowCount(0);
}

QRect CListCtrlEx::GetCellRect(int row, int column) const {
  if (!Valid(row, column)) return {};
  return visualRect(model()->index(row, column));
}

void CListCtrlEx::RedrawCell(int row, int column) {
  if (!Valid(row, column)) return;
  // The 2-pixel margin makes the cell's outer frame lines repaint too.
  viewport()->update(GetCellRect(row, column).adjusted(-2, -2, 2, 2));
}

// ---- drawing ----

void CListCtrlEx::DrawCell(QPainter& p, int row, int column, const QRect& rect, bool selected) {
  ListCell* c = Cell(row, column);
  if (!c || rect.isEmpty()) return;
  p.save();
  // A cell flagged as both a button and a progress bar is drawn as a button.
  if (c->button) DrawButton(p, *c, rect);
  else if (c->progress) DrawProgress(p, *c, rect);
  else DrawText(p, *c, GetItemText(row, column), rect, selected);
  p.restore();
}

void CListCtrlEx::DrawButton(QPainter& p, const ListCell& cell, QRect r) const {
  p.fillRect(r, kWhite);
  // The layers are a white fill, a one-pixel frame, a light fill, and a further 2-pixel inset for
  // the dotted focus rectangle.
  r.adjust(1, 1, -1, -1);
  p.setPen(ToQColor(RGB(120, 139, 194)));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  r.adjust(1, 1, -1, -1);
  p.fillRect(r, ToQColor(RGB(246, 248, 255)));
  r.adjust(2, 2, -2, -2);
  if (cell.focused && cell.enabled) {
    QPen dots(ToQColor(RGB(0, 0, 0)));
    dots.setStyle(Qt::DotLine);
    p.setPen(dots);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  // A pressed, enabled button shifts its caption 2 pixels right and down.
  if (cell.pressed && cell.enabled) r.adjust(2, 2, 0, 0);
  // A disabled button uses the system gray text colour and ignores cell.text.
  p.setPen(ToQColor(cell.enabled ? cell.text : GetSysColor(COLOR_GRAYTEXT)));
  p.setFont(cell.font ? *cell.font : font());
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, cell.buttonText);
}

void CListCtrlEx::DrawProgress(QPainter& p, ListCell& cell, const QRect& r) const {
  const int w = r.width(), h = r.height();
  // Composed off screen and copied in one step, so frequent updates do not
  // flicker.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  {
    QPainter q(&img);
    // 3-D frame one pixel in: black top and left, shadow bottom and right.
    const QRect f(1, 1, w - 2, h - 2);
    q.setPen(Qt::black);
    q.drawLine(f.left(), f.top(), f.right() - 1, f.top());
    q.drawLine(f.left(), f.top(), f.left(), f.bottom() - 1);
    q.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
    q.drawLine(f.right(), f.top(), f.right(), f.bottom());
    q.drawLine(f.left(), f.bottom(), f.right(), f.bottom());

    // Drawing writes the clamped position back into the cell; a negative position draws only the
    // frame.
    const int pos = std::min(cell.progressPos, 100);
    cell.progressPos = pos;
    if (pos >= 0) {
      // Inner area x 2 .. w-1, y 2 .. h-2 (right and bottom exclusive).
      const int innerW = (w - 1) - 2;
      const int innerTop = 2, innerH = (h - 2) - 2;
      // Example: w = 104 gives innerW = 101. Position 50 fills 101*50/100 - 1 = 49 pixels, and
      // position 0 gives max(-1, 0) = 0.
      const int filledW = std::max(innerW * pos / 100 - 1, 0);
      const QRect filled(2, innerTop, filledW, innerH);
      const QRect unfilled(2 + filledW, innerTop, innerW - filledW, innerH);
      q.fillRect(filled, ToQColor(cell.text));
      if (cell.showProgressText) {
        const QString fmt = cell.progressFormat.isEmpty() ? QStringLiteral("%d%%") : cell.progressFormat;
        // The format receives the position as its single int argument, converted through Latin-1.
        const QString text = QString::asprintf(fmt.toLatin1().constData(), pos);
        const QRect tr(2, 2, w - 4, h - 4);
        q.setFont(cell.font ? *cell.font : font());
        // The text is drawn twice through clips: in the background colour over the filled part and
        // in the text colour over the unfilled part.
        q.setClipRect(filled);
        q.setPen(ToQColor(cell.background));
        q.drawText(tr, Qt::AlignCenter | Qt::TextSingleLine, text);
        q.setClipRect(unfilled);
        q.setPen(ToQColor(cell.text));
        q.drawText(tr, Qt::AlignCenter | Qt::TextSingleLine, text);
        q.setClipping(false);
      }
    }
  }
  p.drawImage(QPoint(r.left() + 1, r.top()), img);
}

void CListCtrlEx::DrawText(QPainter& p, const ListCell& cell, const QString& text, const QRect& r,
                           bool selected) const {
  // A selected cell uses the system highlight colours instead of its own.
  const COLORREF bg = selected ? GetSysColor(COLOR_HIGHLIGHT) : cell.background;
  const COLORREF fg = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : cell.text;
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(ToQColor(bg));
  if (!text.isEmpty()) {
    QPainter q(&img);
    q.setPen(ToQColor(fg));
    q.setFont(cell.font ? *cell.font : font());
    q.drawText(QRect(QPoint(0, 0), r.size()), Qt::AlignCenter | Qt::TextSingleLine, text);
  }
  p.drawImage(r.topLeft(), img);
}

// ---- clicks ----

bool CListCtrlEx::HitButton(const QPoint& pos, int& row, int& column) const {
  if (rowCount() == 0) return false;
  const QModelIndex idx = indexAt(pos);
  if (!idx.isValid()) return false;
  // The first column whose rect holds pos decides; if that cell is not a button, nothing is hit.
  for (int c = 0; c < columnCount(); ++c) {
    if (GetCellRect(idx.row(), c).contains(pos)) {
      const ListCell* cell = GetCell(idx.row(), c);
      if (!cell || !cell->button) return false;
      row = idx.row();
      column = c;
      return true;
    }
  }
  return false;
}

void CListCtrlEx::mousePressEvent(QMouseEvent* e) {
  int row = 0, column = 0;
  if (e->button() == Qt::LeftButton && HitButton(e->position().toPoint(), row, column)) {
    // The previously pressed cell loses its focus rectangle first, so only one button cell shows
    // focus.
    if (ListCell* old = Cell(pressedRow_, pressedColumn_)) {
      old->focused = false;
      RedrawCell(pressedRow_, pressedColumn_);
    }
    ListCell* c = Cell(row, column);
    c->focused = true;
    c->pressed = true;
    RedrawCell(row, column);
    pressedRow_ = row;
    pressedColumn_ = column;
    tracking_ = true;
    e->accept();
    return;  // a press on a button never changes the row selection
  }
  QTableWidget::mousePressEvent(e);
}

void CListCtrlEx::mouseMoveEvent(QMouseEvent* e) {
  ListCell* c = rowCount() > 0 ? Cell(pressedRow_, pressedColumn_) : nullptr;
  // Dragging off the button releases it visually; moving back does not press it again, since only
  // a press sets pressed.
  if (c && c->button && c->pressed && !GetCellRect(pressedRow_, pressedColumn_).contains(e->position().toPoint())) {
    c->pressed = false;
    RedrawCell(pressedRow_, pressedColumn_);
  }
  // While a button press waits for its release the list must not start a
  // drag selection of its own.
  if (tracking_) {
    e->accept();
    return;
  }
  QTableWidget::mouseMoveEvent(e);
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* e) {
  // Tracking ends on a release of any mouse button.
  tracking_ = false;
  ListCell* c = rowCount() > 0 ? Cell(pressedRow_, pressedColumn_) : nullptr;
  // A click is posted only if the pointer never left the button and the button is enabled; the
  // release still reaches the table afterwards.
  if (e->button() == Qt::LeftButton && c && c->button && c->pressed) {
    c->pressed = false;
    RedrawCell(pressedRow_, pressedColumn_);
    if (c->enabled) PostClick(pressedRow_, pressedColumn_);
  }
  QTableWidget::mouseReleaseEvent(e);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click is the list's own: it selects the row
  // and is no button press.
  const QModelIndex idx = indexAt(e->position().toPoint());
  // The base handler is not called, so this press neither arms a button nor starts editing.
  if (idx.isValid()) selectRow(idx.row());
  e->accept();
}

void CListCtrlEx::PostClick(int row, int column) {
  // The parent window is tried first, then the owner; with neither, the click is dropped.
  CMsgTarget* target = dynamic_cast<CMsgTarget*>(parentWidget());
  if (!target) target = owner_;
  if (target) target->PostMessage(WM_LISTCTRL_BUTTON_CLICK, static_cast<WPARAM>(row), static_cast<LPARAM>(column));
}
