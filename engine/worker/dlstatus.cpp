/*
 * Maps each plug-in event code to a text, a STATUS or ERROR message and a progress share, then
 * hands them to the owning worker. OnCallback checks the code against the limit set by SetTable,
 * sends codes 20, 25 to 29, 34 and 36 to their own handlers, and reads the row of kEvents for
 * every other code. The image events 26 and 27 add their chunk to a byte counter for each image
 * type and take their texts and shares from kImages; Reset clears these counters before a run.
 * Texts are stored with the owner before the matching message is posted, so a reader of the
 * message finds the new text.
 */
#include "engine/worker/dlstatus.h"

#include "engine/common/workermessages.h"
#include "engine/worker/restext.h"

namespace {

// Status posts STATUS before adding the share; StatusAfterShare adds the share, which posts
// PROGRESS, before posting STATUS; None does nothing.
enum class Kind { None, Status, StatusAfterShare, Error };
// DoneTotal formats the row's text with the event's first two numbers; None uses the text alone.
enum class Args { None, DoneTotal };

// One row per event code, indexed by the code itself. A share of 0 adds no progress; otherwise the
// event adds chunk times share divided by total, e.g. code 9 with total 200 and chunk 50 adds 50 ×
// 0.2 / 200 = 0.05.
struct EventRow {
  int textId;
  Kind kind;
  Args args;
  double share;  // of chunk / total
};

// Codes 0 to 48; the codes handled apart (20, 25 to 29, 34, 36) have empty
// rows.
constexpr EventRow kEvents[] = {
    {177, Kind::Error, Args::None, 0},                // 0 RAM loader missing
    {164, Kind::Status, Args::DoneTotal, 0.05},       // 1 RAM loader write
    {165, Kind::Error, Args::DoneTotal, 0},           // 2
    {181, Kind::Error, Args::None, 0},                // 3 boot-block information
    {166, Kind::Status, Args::DoneTotal, 0.02},       // 4 boot erase
    {167, Kind::Error, Args::DoneTotal, 0},           // 5
    {178, Kind::Error, Args::None, 0},                // 6 boot image missing
    {168, Kind::StatusAfterShare, Args::DoneTotal, 0.05},  // 7 boot write
    {169, Kind::Error, Args::DoneTotal, 0},           // 8
    {170, Kind::Status, Args::DoneTotal, 0.2},        // 9 EFS erase
    {171, Kind::Error, Args::DoneTotal, 0},           // 10
    {182, Kind::Status, Args::DoneTotal, 0},          // 11 checksum erase
    {183, Kind::Error, Args::None, 0},                // 12
    {172, Kind::Status, Args::DoneTotal, 0.3},        // 13 main erase
    {173, Kind::Error, Args::DoneTotal, 0},           // 14
    {179, Kind::Error, Args::None, 0},                // 15 main image missing
    {174, Kind::Status, Args::DoneTotal, 1.0},        // 16 main write
    {175, Kind::Error, Args::DoneTotal, 0},           // 17
    {184, Kind::Status, Args::None, 0},               // 18 checksum write
    {185, Kind::Error, Args::None, 0},                // 19
    {0, Kind::None, Args::None, 0},                   // 20 restart
    {187, Kind::Error, Args::None, 0},                // 21
    {190, Kind::Status, Args::DoneTotal, 0},          // 22 module write
    {191, Kind::Error, Args::DoneTotal, 0},           // 23
    {192, Kind::Status, Args::None, 0},               // 24 RAM loader start
    {0, Kind::None, Args::None, 0},                   // 25
    {0, Kind::None, Args::None, 0},                   // 26
    {0, Kind::None, Args::None, 0},                   // 27
    {0, Kind::None, Args::None, 0},                   // 28
    {0, Kind::None, Args::None, 0},                   // 29
    {265, Kind::Error, Args::None, 0},                // 30
    {268, Kind::Error, Args::None, 0},                // 31
    {270, Kind::Status, Args::None, 0},               // 32
    {320, Kind::Error, Args::None, 0},                // 33
    {0, Kind::None, Args::None, 0},                   // 34
    {330, Kind::Error, Args::None, 0},                // 35
    {0, Kind::None, Args::None, 0},                   // 36
    {324, Kind::Error, Args::None, 0},                // 37
    {325, Kind::Error, Args::None, 0},                // 38
    {333, Kind::Status, Args::DoneTotal, 0.2},        // 39 ISO erase
    {334, Kind::Error, Args::DoneTotal, 0},           // 40
    {335, Kind::Error, Args::None, 0},                // 41
    {338, Kind::Error, Args::None, 0},                // 42 ISO image missing
    {336, Kind::StatusAfterShare, Args::DoneTotal, 2.0},  // 43 ISO write
    {337, Kind::Error, Args::DoneTotal, 0},           // 44
    {519, Kind::Status, Args::None, 0},               // 45
    {520, Kind::Error, Args::None, 0},                // 46
    {521, Kind::Status, Args::None, 0},               // 47
    {522, Kind::Error, Args::None, 0},                // 48
};
// Together with the clamp in SetTable, this keeps kEvents[code] in bounds once OnCallback has
// checked the code against lastCode.
constexpr int kLastCode = 48;
static_assert(sizeof kEvents / sizeof kEvents[0] == kLastCode + 1);

// Which file of a multi-image set is missing (event 25).
constexpr int kMissingFileText[] = {0, 218, 219, 220, 222, 221, 223, 225, 224, 272, 273, 274, 317, 318, 319, 322, 323};

// Progress and failure texts and the share of one image type; the share is spread over the image
// as chunk / size.
struct ImageRow {
  DWORD type;
  int progressText;
  int failText;
  double share;
};

// Image types of events 26 and 27; the partition table (type 0) is apart.
constexpr ImageRow kImages[] = {
    {1, 275, 296, 0.02},  {2, 276, 297, 0.02},  {3, 277, 298, 0.02},  {4, 278, 299, 0.02},  {5, 279, 300, 2.5},
    {6, 280, 301, 1.5},   {7, 281, 302, 0.02},  {8, 282, 303, 0.02},  {9, 283, 304, 0.02},  {10, 284, 305, 0.02},
    {11, 285, 306, 0.02}, {12, 286, 307, 0.02}, {13, 287, 308, 2.35}, {14, 288, 309, 0.02}, {15, 289, 310, 0.01},
    {16, 291, 312, 0.07}, {17, 290, 311, 0.06}, {18, 292, 313, 0.02}, {19, 293, 314, 0.02}, {20, 294, 315, 0.02},
    {21, 295, 316, 0.02}, {153, 328, 329, 10.0},
};

// Linear search; types 1 to 21 and 153 each have a row, so every type with a counter except 0
// finds one.
const ImageRow* FindImage(DWORD type) {
  for (const ImageRow& row : kImages) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

}  // namespace

// Without this the counters would keep the previous run's bytes and the texts would show them
// added to the new ones.
void CDLStatus::Reset() { counters_.fill(0); }

void CDLStatus::SetTable(const Table& table) {
  table_ = table;
  // A table may only narrow the known codes; a larger lastCode would index past kEvents.
  if (table_.lastCode > kLastCode) table_.lastCode = kLastCode;
}

// Types 0 to 21 map onto themselves and 153 onto the last slot, 22, matching the 23 counters; any
// other type has no counter and its image events are dropped.
int CDLStatus::CounterIndex(DWORD type) {
  if (type <= 21) return static_cast<int>(type);
  if (type == 153) return 22;
  return -1;
}

DWORD* CDLStatus::Counter(DWORD type) {
  int i = CounterIndex(type);
  return i < 0 ? nullptr : &counters_[static_cast<size_t>(i)];
}

// Types without a counter read as 0.
DWORD CDLStatus::ImageBytes(DWORD type) const {
  int i = CounterIndex(type);
  return i < 0 ? 0 : counters_[static_cast<size_t>(i)];
}

void CDLStatus::SetStatus(const std::string& text) { owner_->SetStatusText(text); }
void CDLStatus::AddProgress(double share) { owner_->AddProgress(share); }
void CDLStatus::Post(UINT message) { owner_->PostNotify(message); }

void CDLStatus::Show(const std::string& text, bool error) {
  SetStatus(text);
  Post(error ? WM_DOWNLOADTHREAD_ERROR : WM_DOWNLOADTHREAD_STATUS);
}

void CDLStatus::OnCallback(int code, DWORD a, DWORD b, DWORD c, const char* text) {
  // A null text becomes empty, so the flash-name events never pass a null pointer on.
  const std::string name = text ? text : "";
  // Codes beyond the build's table, e.g. 45 when lastCode is 44, are shown as the failure text 176
  // with ERROR.
  if (code < 0 || code > table_.lastCode) {
    Show(ResText(176), true);
    return;
  }
  switch (code) {
    case 20:
      // Text 105 appears only when the first number is nonzero and the table allows the hint, else
      // 186; both are posted as STATUS.
      Show(ResText(a != 0 && table_.restartHint ? 105 : 186), false);
      return;
    case 25:
      OnImageMissing(a);
      return;
    case 26:
      OnImageProgress(a, b, c);
      return;
    case 27:
      OnImageFailed(a, b, c);
      return;
    case 28:
      owner_->ReopenPort();
      return;
    case 29:
      // The flash name is stored in every build; only the message announcing it depends on the
      // table.
      owner_->SetFlashType(name);
      if (table_.announceFlashType) Post(WM_DOWNLOADTHREAD_GETFLASHTYPE);
      return;
    case 34:
      Show(ResFormat(327, name.c_str()), true);
      return;
    case 36:
      // The first number reaches the format as a double.
      Show(ResFormat(331, static_cast<double>(a)), true);
      return;
    default:
      break;
  }
  const EventRow& row = kEvents[code];
  // The empty rows (20, 25 to 29, 34, 36) are all handled above, so only rows with a text ID get
  // here.
  std::string shown = row.args == Args::DoneTotal ? ResFormat(row.textId, a, b) : ResText(row.textId);
  // A zero total skips the share, so there is no division by zero; the text is still shown.
  const bool share = row.share != 0 && b != 0;
  const double amount = share ? static_cast<double>(c) * row.share / static_cast<double>(b) : 0;
  switch (row.kind) {
    case Kind::Error:
      Show(shown, true);
      break;
    case Kind::Status:
      Show(shown, false);
      if (share) AddProgress(amount);
      break;
    case Kind::StatusAfterShare:
      SetStatus(shown);
      if (share) AddProgress(amount);
      Post(WM_DOWNLOADTHREAD_STATUS);
      break;
    case Kind::None:
      break;
  }
}

// Only indexes 1 to 16 have texts; 0 and anything past the table's end post nothing.
void CDLStatus::OnImageMissing(DWORD index) {
  if (index < 1 || index >= sizeof kMissingFileText / sizeof kMissingFileText[0]) return;
  Show(ResText(kMissingFileText[index]), true);
}

void CDLStatus::OnImageProgress(DWORD type, DWORD chunk, DWORD size) {
  DWORD* counter = Counter(type);
  if (!counter) return;
  // The first event with chunk 0 marks the table as opened by setting the counter to 1 and adds a
  // fixed 0.02; later zero-chunk events only repost STATUS with an empty text, and nonzero chunks
  // are added to the counter with text 321.
  if (type == 0) {
    // The partition table: its open is counted once.
    if (chunk != 0) {
      *counter += chunk;
      Show(ResText(321), false);
    } else if (*counter == 0) {
      *counter = 1;
      SetStatus(ResFormat(226, 1u, 1u));
      AddProgress(0.02);
      Post(WM_DOWNLOADTHREAD_STATUS);
    } else {
      Show(std::string(), false);
    }
    return;
  }
  const ImageRow* row = FindImage(type);
  if (!row) return;
  *counter += chunk;
  // The counter accumulates, so the text shows the bytes done so far over the image size. Example:
  // type 5 with size 819200 and chunk 8192 adds 8192 × 2.5 / 819200 = 0.025.
  SetStatus(ResFormat(row->progressText, *counter, size));
  // A zero size skips the share but still posts the text.
  if (size != 0) AddProgress(static_cast<double>(chunk) * row->share / static_cast<double>(size));
  Post(WM_DOWNLOADTHREAD_STATUS);
}

void CDLStatus::OnImageFailed(DWORD type, DWORD chunk, DWORD size) {
  DWORD* counter = Counter(type);
  if (!counter) return;
  *counter += chunk;
  // The failing chunk has already been added, so the text counts it; type 0 uses text 234 and
  // every other type takes its row's failure text.
  int textId = type == 0 ? 234 : 0;
  if (type != 0) {
    const ImageRow* row = FindImage(type);
    if (!row) return;
    textId = row->failText;
  }
  Show(ResFormat(textId, *counter, size), true);
}
