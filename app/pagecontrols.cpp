#include "app/pagecontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <cstdlib>

#include "app/qtcommon/dlu.h"
#include "engine/common/inifile.h"
#include "engine/common/registryvalues.h"

namespace {

const char* const kBaudRates[] = {"460800", "115200", "230400", "38400"};
constexpr int kDefaultBaud = 460800;

}  // namespace

QCheckBox* TextLeftCheck(QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setLayoutDirection(Qt::RightToLeft);
  return box;
}

void TightenCheck(QCheckBox* box) { box->setStyleSheet("QCheckBox { spacing: 3px; }"); }

void Place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(DluRect(x, y, width, height)); }

void Place(QWidget* w, const QRect& r) { Place(w, r.x(), r.y(), r.width(), r.height()); }

void PlaceCombo(QComboBox* c, int x, int y, int width) {
  c->setGeometry(QRect(DluX(x), DluY(y), DluX(x + width) - DluX(x), c->sizeHint().height()));
}

int Checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

void ExchangeChecks(bool save, std::initializer_list<std::pair<QCheckBox*, int*>> pairs) {
  for (const auto& [box, member] : pairs) {
    if (save) *member = Checked(box);
    else box->setChecked(*member != 0);
  }
}

void EnableByConfig(const CIniFile& ini, std::initializer_list<std::pair<QWidget*, cfg::IntKey>> controls) {
  for (const auto& [control, key] : controls) control->setEnabled(ini.ReadInt(key) != 0);
}

bool ReadCheckValue(const std::string& key, const char* name, int& state) {
  std::string text;
  if (!RegReadString(key, name, text)) return false;
  state = text == "1" ? 1 : 0;
  return true;
}

void ReadCheckValues(const std::string& key, std::initializer_list<std::pair<const char*, int*>> values) {
  for (const auto& [name, state] : values) ReadCheckValue(key, name, *state);
}

void WriteCheckValue(const std::string& key, const char* name, int state) {
  RegWriteString(key, name, state ? "1" : "0");
}

QComboBox* NewBaudCombo(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const char* rate : kBaudRates) combo->addItem(rate);
  return combo;
}

void SelectBaudEntry(QComboBox* combo, int index) {
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int BaudRateOf(const QComboBox* combo) {
  const std::string text = combo->currentText().trimmed().toStdString();
  const long rate = std::strtol(text.c_str(), nullptr, 10);
  return rate > 0 && rate <= 0x7FFFFFFF ? static_cast<int>(rate) : kDefaultBaud;
}
