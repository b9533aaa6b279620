#include "app/filehistory.h"

#include <QComboBox>
#include <cstdio>

#include "app/uitext.h"
#include "engine/common/filehelpers.h"
#include "platform/registry.h"

namespace {

constexpr int kHistoryRead = 10;
constexpr std::size_t kValueBuffer = 2048;  // with its terminating NUL

std::string ValueName(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "FILE%02d", i);
  return name;
}

}  // namespace

void LoadFileList(QComboBox* combo, const std::string& keyPath) {
  plat::RegistryStore store;
  for (int i = 0; i < kHistoryRead; ++i) {
    std::string path;
    if (!store.ReadValue(keyPath, ValueName(i), path)) break;
    if (path.size() >= kValueBuffer) continue;  // no file of ours has so long a name
    path = path.substr(0, path.find('\0'));
    if (FileExists(path)) combo->addItem(PathToQString(path));
  }
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void SaveFileList(const QComboBox* combo, const std::string& keyPath) {
  plat::RegistryStore store;
  if (!store.KeyExists(keyPath)) return;
  for (int i = 0; i < combo->count(); ++i) store.WriteValue(keyPath, ValueName(i), QStringToPath(combo->itemText(i)));
}

void InsertAtTop(QComboBox* combo, const QString& path) {
  if (combo->count() > kHistoryMax - 1) combo->removeItem(combo->count() - 1);
  combo->insertItem(0, path);
  combo->setCurrentIndex(0);
}

void AddChosenPath(QComboBox* combo, const QString& path) {
  // Only the same file: a longer name that merely starts with this one is
  // another file and keeps its place.
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i) == path) {
      combo->removeItem(i);
      break;
    }
  }
  InsertAtTop(combo, path);
}
