// The port list: a report-view list in which every cell may carry its own
// colours and font, or be drawn as a push button or a progress bar. A click
// on an enabled button cell is posted to the list's parent window (or its
// owner) as WM_LISTCTRL_BUTTON_CLICK with wParam = row and lParam = column.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QTableWidget>
#include <vector>

#include "app/qtcommon/colors.h"

class CMsgTarget;
class QPainter;

// Registered once by name; the same id for every window that asks.
UINT ListButtonClickMessage();
#define WM_LISTCTRL_BUTTON_CLICK (ListButtonClickMessage())

struct ListCell {
  COLORREF background = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  const QFont* font = nullptr;  // not owned; none = the list's own font
  bool button = false;
  QString buttonText;
  bool pressed = false;
  bool focused = false;
  bool enabled = true;
  bool progress = false;
  bool showProgressText = false;
  QString progressFormat;  // printf-style, applied to the position; empty = "%d%%"
  int progressPos = 0;
};

class CListCtrlEx : public QTableWidget {
 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);
  ~CListCtrlEx() override;

  // Report-view columns; the column count is the header's item count.
  int InsertColumn(int column, const QString& title, int width);
  int GetColumnCount() const { return columnCount(); }
  int GetItemCount() const { return rowCount(); }

  // Rows and cells (zero-based). Setters return FALSE without effect for a
  // row or column out of range.
  int InsertItem(int row, const QString& text);
  BOOL SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  BOOL SetItemColor(int row, int column, COLORREF background, COLORREF text);
  BOOL SetItemButton(int row, int column, const QString& caption, bool enabled);
  BOOL SetItemProgress(int row, int column, bool showText, const QString& format, int position);
  BOOL SetItemFont(int row, int column, const QFont* font);
  void DeleteAllItems();
  ListCell* GetRowCells(int row);
  const ListCell* GetCell(int row, int column) const;
  QRect GetCellRect(int row, int column) const;
  void RedrawCell(int row, int column);

  // Where clicks go when the list has no parent window.
  void SetOwner(CMsgTarget* owner) { owner_ = owner; }

  // Draws one cell into rect (the list's delegate calls it for every cell).
  void DrawCell(QPainter& p, int row, int column, const QRect& rect, bool selected);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  bool Valid(int row, int column) const;
  ListCell* Cell(int row, int column);
  // The button cell under pos, as (row, column); false when there is none.
  bool HitButton(const QPoint& pos, int& row, int& column) const;
  void PostClick(int row, int column);
  void DrawButton(QPainter& p, const ListCell& cell, QRect r) const;
  void DrawProgress(QPainter& p, ListCell& cell, const QRect& r) const;
  void DrawText(QPainter& p, const ListCell& cell, const QString& text, const QRect& r, bool selected) const;

  std::vector<std::vector<ListCell>> cells_;  // one array per row
  int pressedRow_ = 0;
  int pressedColumn_ = 0;
  bool tracking_ = false;  // a press on a button cell awaits its release
  CMsgTarget* owner_ = nullptr;
};
