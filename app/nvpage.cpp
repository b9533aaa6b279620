/*
 * Restores a phone's NV items from a .qnv backup. The operator picks the file, a port from the
 * enumerated list and optionally a service programming code, and Write hands these as one job to a
 * worker thread that posts to the page's mailbox. WindowProc drains the worker's queued reports,
 * which add log lines, move the progress bar and, at the end, re-enable Write. restoring_ and the
 * disabled Write button keep a second job from starting while one runs. The log draws each line's
 * result, after its run of tabs, in one shared column.
 */
#include "app/nvpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/filedialogs.h"
#include "app/msgbox.h"
#include "app/nvwritethread.h"
#include "app/pagecontrols.h"
#include "app/qtcommon/colors.h"
#include "app/qtcommon/dlu.h"
#include "app/textfit.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/downloadparam.h"
#include "engine/devices/downloadportenumer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr COLORREF kNvPageColour = RGB(204, 218, 242);
constexpr DWORD kStopWaitMs = 1000;
// The log's tab stops, every 32 dialog units.
constexpr int kLogTabStopDlu = 32;

// Draws the log's lines. A line's run of tabs puts what follows it (an
// item's OK or FAIL) in one column for the whole log: where the tabs, at the
// log's tab stops, would take the widest text before a run of tabs in the
// log. So the results stand one under the other whatever the names' lengths.
class NvLogDelegate : public QStyledItemDelegate {
 public:
  // Watches the log's model: each batch of inserted rows can only widen the column, measured from
  // the heads of lines that hold tabs, and a model reset starts it over from zero.
  NvLogDelegate(int tabStop, QListWidget* log) : QStyledItemDelegate(log), tabStop_(tabStop), log_(log) {
    QAbstractItemModel* model = log->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
      int widest = widest_;
      for (int row = first; row <= last; ++row)
        widest = std::max(widest, HeadWidth(log_->model()->index(row, 0).data().toString()));
      if (widest == widest_) return;
      widest_ = widest;
      // Every line's result moves with the column.
      sizeHintChanged(log_->model()->index(0, 0));
      log_->viewport()->update();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { widest_ = 0; });
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // Both parts start three pixels inside the style's text area; the item's own text was cleared
    // above so the style paints only the background and selection.
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(3, 0, 0, 0);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Normal, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                             : QPalette::Text));
    const Parts parts = Split(text);
    DrawText(painter, r, parts.head);
    // A line without tabs is all head; the tail goes at the shared column, measured from the same
    // left edge as the head.
    if (parts.tabs > 0) DrawText(painter, r.adjusted(ResultColumn(parts.tabs), 0, 0, 0), parts.tail);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const Parts parts = Split(index.data(Qt::DisplayRole).toString());
    // The hint covers the wider of the head and of column plus tail, with eight pixels to spare:
    // column 192 and a 20-pixel tail give 220 when the head is narrower.
    const int tail = parts.tabs > 0 ? ResultColumn(parts.tabs) + TextWidth(option.fontMetrics, parts.tail) : 0;
    size.setWidth(std::max(TextWidth(option.fontMetrics, parts.head), tail) + 8);
    return size;
  }

 private:
  // A line as its text before the first run of tabs, the run's length and
  // what follows it.
  struct Parts {
    QString head;
    int tabs = 0;
    QString tail;
  };
  // Example: "NV 550\t\tOK" splits into head "NV 550", two tabs and tail "OK"; trailing tabs leave
  // an empty tail.
  static Parts Split(const QString& text) {
    const qsizetype first = text.indexOf('\t');
    if (first < 0) return {text, 0, QString()};
    qsizetype end = first;
    while (end < text.size() && text[end] == '\t') ++end;
    return {text.left(first), static_cast<int>(end - first), text.mid(end)};
  }
  int TextWidth(const QFontMetrics& fm, const QString& text) const {
    return fm.size(Qt::TextExpandTabs, text, tabStop_).width();
  }
  int HeadWidth(const QString& line) const {
    const Parts parts = Split(line);
    // Lines with no tabs have no result, so they do not push the column.
    return parts.tabs > 0 ? TextWidth(log_->fontMetrics(), parts.head) : 0;
  }
  // Starts at the stop at or below the widest head, then adds one stop per tab: tab stop 48,
  // widest 100 and two tabs give (2 + 2) × 48 = 192.
  int ResultColumn(int tabs) const { return (widest_ / tabStop_ + tabs) * tabStop_; }
  void DrawText(QPainter* painter, const QRect& r, const QString& text) const {
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTabStopDistance(tabStop_);
    painter->drawText(QRectF(r), text, textOption);
  }

  int tabStop_;
  QListWidget* log_;
  int widest_ = 0;  // the widest text before a run of tabs
};

}  // namespace

// The SPC starts at the default code, and the writer is given the page's own mailbox, which is how
// its reports reach WindowProc.
CNVPage::CNVPage(QWidget* parent)
    : CPageDialog(parent), m_spc(QString::fromStdString(DefaultSPC())), writerBox_(CreateMailbox()),
      writer_(std::make_shared<CNVWriteThread>(writerBox_)) {
  // The page and all its controls on the page's colour.
  QPalette pal = palette();
  // Button and Base join Window so the controls share the page's colour, not only its background.
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
    pal.setColor(role, ToQColor(kNvPageColour));
  setPalette(pal);
  setAutoFillBackground(true);
}

CNVPage::~CNVPage() = default;

bool CNVPage::OnInitDialog() {
  // Texts need the controls built, and the port list fills the combo built here.
  BuildControls();
  SetTexts();
  progress_->setRange(0, 100);
  progress_->setValue(0);
  RefreshPorts();
  return true;
}

void CNVPage::BuildControls() {
  setFont(QFont("Arial", 8));
  resize(DluX(480), DluY(300));

  configGroup_ = new QGroupBox(this);
  Place(configGroup_, 5, 3, 470, 68);
  fileLabel_ = new QLabel(this);
  Place(fileLabel_, 14, 20, 40, 10);
  fileEdit_ = new QLineEdit(this);
  // Read-only: the path changes only through Browse, which also sets m_filePath.
  fileEdit_->setReadOnly(true);
  Place(fileEdit_, 56, 17, 318, 14);
  browse_ = new QPushButton(this);
  Place(browse_, 382, 16, 56, 16);
  portLabel_ = new QLabel(this);
  Place(portLabel_, 14, 45, 40, 10);
  portCombo_ = new QComboBox(this);
  PlaceCombo(portCombo_, 56, 43, 80);
  refresh_ = new QPushButton(this);
  Place(refresh_, 142, 41, 56, 16);
  spcCheck_ = new QCheckBox("SPC", this);
  Place(spcCheck_, 214, 44, 30, 10);
  spcEdit_ = new QLineEdit(this);
  // At most six characters; the edit stays disabled until the SPC box is checked.
  spcEdit_->setMaxLength(6);
  spcEdit_->setEnabled(false);
  Place(spcEdit_, 246, 42, 40, 14);
  write_ = new QPushButton(this);
  Place(write_, 382, 38, 56, 22);

  progressLabel_ = new QLabel(this);
  Place(progressLabel_, 5, 80, 40, 10);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  Place(progress_, 48, 78, 380, 12);
  percent_ = new QLabel(this);
  percent_->setAlignment(Qt::AlignCenter);
  Place(percent_, 432, 79, 40, 10);
  auto* low = new QLabel("0", this);
  Place(low, 48, 91, 20, 8);
  auto* high = new QLabel("100%", this);
  high->setAlignment(Qt::AlignRight);
  Place(high, 408, 91, 20, 8);

  log_ = new QListWidget(this);
  // The delegate is parented to the log and takes its tab stop in pixels, 32 dialog units across.
  log_->setItemDelegate(new NvLogDelegate(DluX(kLogTabStopDlu), log_));
  Place(log_, 5, 102, 470, 193);

  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(refresh_, &QPushButton::clicked, this, [this] { OnRefresh(); });
  connect(write_, &QPushButton::clicked, this, [this] { OnWriteNV(); });
  connect(spcCheck_, &QCheckBox::clicked, this, [this] { OnSpcCheck(); });
}

void CNVPage::SetTexts() {
  configGroup_->setTitle(ResText(201));
  fileLabel_->setText(ResText(198));
  browse_->setText(ResText(135));
  portLabel_->setText(ResText(149));
  refresh_->setText(ResText(202));
  write_->setText(ResText(199));
  progressLabel_->setText(ResText(150));
  for (QWidget* w : std::initializer_list<QWidget*>{fileLabel_, portLabel_, spcCheck_, progressLabel_}) FitToText(w);
}

void CNVPage::RefreshPorts() {
  portCombo_->clear();
  CDownloadPortEnumer ports;
  ports.Enumerate();
  QStringList names;
  for (int i = 0; i < ports.GetCount(); ++i) names << QString::fromStdString(ports.GetAt(i).name);
  // The list keeps its names sorted as text: COM10 comes before COM3.
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  portCombo_->addItems(names);
  // With no port the combo stays at -1, and OnWriteNV then sends an empty port.
  portCombo_->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void CNVPage::OnBrowse() {
  const std::string backup = GetAppDir() + "Backup";
  // The file dialog opens in the program's Backup folder when it exists, else where the dialog
  // chooses.
  const QString start = plat::DirectoryExists(backup) ? PathToQString(backup) : QString();
  const QString path = ChooseOpenFile(this, 200, "qnv", start);
  // Cancel keeps the previously chosen file.
  if (path.isEmpty()) return;
  m_filePath = path;
  fileEdit_->setText(m_filePath);
}

void CNVPage::OnSpcCheck() {
  m_spcFlag = Checked(spcCheck_);
  spcEdit_->setEnabled(m_spcFlag);
  // A cleared box keeps the code in the edit, and a later restore uses it.
  if (m_spcFlag) spcEdit_->clear();
}

void CNVPage::OnWriteNV() {
  // The missing file is reported even while a restore runs; a second Write during a run is ignored
  // silently.
  if (m_filePath.isEmpty()) {
    AppMessageBox(this, ResText(204));
    return;
  }
  if (restoring_ || writer_->IsRunning()) return;
  log_->clear();
  SetProgress(0);
  // SetProgress(0) writes "0%"; the label is blanked again so it stays empty until the first
  // progress report.
  percent_->clear();
  m_spc = spcEdit_->text();
  // An empty edit, checked or not, falls back to the default code.
  if (m_spc.isEmpty()) m_spc = QString::fromStdString(DefaultSPC());

  NvWriteJob job;
  if (portCombo_->currentIndex() >= 0) job.port = portCombo_->currentText().toStdString();
  job.filePath = QStringToPath(m_filePath);
  job.spc = m_spc.toStdString();
  writer_->SetJob(std::move(job));
  // If the thread does not start, Write stays enabled and nothing is marked running.
  if (!writer_->Start()) return;
  restoring_ = true;
  write_->setEnabled(false);
}

void CNVPage::AddLog(const QString& text) {
  log_->addItem(text);
  log_->setCurrentRow(log_->count() - 1);
}

void CNVPage::SetProgress(int percent) {
  progress_->setValue(percent);
  percent_->setText(QString::asprintf("%d%%", percent));
}

void CNVPage::WindowProc(const plat::Message& msg) {
  // Only report notices whose sender is this page's writer, matched by its address, are acted on.
  if (msg.id == WM_NVWRITE_REPORT && msg.sender == reinterpret_cast<std::uintptr_t>(writer_.get())) TakeReports();
}

void CNVPage::TakeReports() {
  // Drains every report queued since the last notice, in order; End clears restoring_ and
  // re-enables Write so the next job can start.
  for (const NvWriteReport& r : writer_->TakeReports()) {
    switch (r.kind) {
      case NvWriteReport::Log: AddLog(QString::fromStdString(plat::DecodeText(r.text))); break;
      case NvWriteReport::Progress: SetProgress(r.percent); break;
      case NvWriteReport::End:
        restoring_ = false;
        write_->setEnabled(true);
        break;
    }
  }
}

void CNVPage::OnDestroy() {
  // A restore still running is cut short: its waits end at once and its
  // thread keeps the worker until it has closed the port.
  writer_->Stop();
  // Waits at most kStopWaitMs, then closes the mailbox whatever the thread's state.
  writer_->Wait(kStopWaitMs);
  CloseMailbox(writerBox_);
}
