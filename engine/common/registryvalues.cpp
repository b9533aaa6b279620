/*
 * Reads and writes text values of the page keys through the platform registry store, and creates
 * those keys in a given store file. Each call opens its own store object, so nothing is kept
 * between calls.
 */
#include "engine/common/registryvalues.h"

#include "platform/registry.h"

bool RegReadString(const std::string& keyPath, const std::string& valueName, std::string& text) {
  plat::RegistryStore store;
  std::string value;
  if (!store.ReadValue(keyPath, valueName, value)) return false;
  if (value.size() > kRegValueMax) return false;
  // Keeps only the part before the first NUL byte. A value with no NUL stays whole, because npos
  // makes substr take the rest.
  text = value.substr(0, value.find('\0'));
  return true;
}

bool RegWriteString(const std::string& keyPath, const std::string& valueName, const std::string& text) {
  plat::RegistryStore store;
  return store.WriteValue(keyPath, valueName, text);
}

bool MakePageKeys(const std::string& storeFile) {
  plat::RegistryStore store(storeFile);
  bool ok = true;
  for (const char* key :
       {kRegDownloadPage, kRegExDownloadPage, kRegISODownloadPage, kRegMulDownloadPage, kRegSaveDownloadPage}) {
    // The create runs before the && test, so a failed key still lets the later keys be made.
    ok = store.CreateKey(key) && ok;
  }
  // The image file histories of the two pages that keep them.
  for (const char* key : {kRegDownloadPage, kRegExDownloadPage}) {
    for (const char* list : {"\\AppFileList", "\\BootFileList"}) ok = store.CreateKey(std::string(key) + list) && ok;
  }
  return ok;
}
