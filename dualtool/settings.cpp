// The page's settings in Setting.ini beside the program, section "Setting",
// in the order the keys are written. The service programming code is stored
// protected (spcprotect.h).
#include "dualtool/apptext.h"
#include "dualtool/arm11dlg.h"
#include "dualtool/inifile.h"
#include "dualtool/spcprotect.h"

namespace vantorel {

namespace {

const QString kSection = "Setting";

// Each entry sets exactly one of text and flag; the loops test flag first and treat the entry as
// text otherwise.
struct SettingKey {
  const char* key;
  QString PageValues::* text;  // a text key, or
  int PageValues::* flag;      // a 0/1 key
};

// This table fixes the order of keys in the file, and a new setting needs a row here to be loaded
// and saved.
const SettingKey kKeys[] = {
    {"AppPath", &PageValues::appPath, nullptr},
    {"AmssPath", &PageValues::amssPath, nullptr},
    {"BootPath", &PageValues::bootPath, nullptr},
    {"UserDataPath", &PageValues::userDataPath, nullptr},
    {"SystemPath", &PageValues::systemPath, nullptr},
    {"RecoveryPath", &PageValues::recoveryPath, nullptr},
    {"ChoiceApps", nullptr, &PageValues::choiceApps},
    {"ChoiceAmss", nullptr, &PageValues::choiceAmss},
    {"ChoiceBoot", nullptr, &PageValues::choiceBoot},
    {"ChoiceUserData", nullptr, &PageValues::choiceUserData},
    {"ChoiceSystem", nullptr, &PageValues::choiceSystem},
    {"ChoiceRecovery", nullptr, &PageValues::choiceRecovery},
    {"EraseBoot", nullptr, &PageValues::eraseBoot},
    {"EraseAmss", nullptr, &PageValues::eraseAmss},
    {"EraseRecovery", nullptr, &PageValues::eraseRecovery},
    {"EraseUserData", nullptr, &PageValues::eraseUserData},
    {"EraseSystem", nullptr, &PageValues::eraseSystem},
    {"EraseEFS", nullptr, &PageValues::eraseEFS},
    {"SPC", &PageValues::spc, nullptr},
    {"BackupESN", nullptr, &PageValues::backupESN},
    {"BackupRF", nullptr, &PageValues::backupRF},
    {"BackupOrvo", nullptr, &PageValues::backupOrvo},
};

// The SPC row is recognised by its member pointer, so it alone goes through the protect and
// unprotect steps.
bool IsSpc(const SettingKey& k) { return k.text == &PageValues::spc; }

// The file name is appended to GetAppDir's text with no separator added between them.
CIniFile SettingFile() { return CIniFile(GetAppDir() + "Setting.ini"); }

}  // namespace

void CArm11Dlg::LoadSettings() {
  const CIniFile ini = SettingFile();
  PageValues& v = values_;
  for (const SettingKey& k : kKeys) {
    if (k.flag) {
      // The current value is the fallback, so a missing key keeps what values_ already holds.
      v.*k.flag = ini.ReadInt(kSection, k.key, v.*k.flag);
    } else if (IsSpc(k)) {
      // A missing key leaves the code as it is; a plain code stays plain.
      v.spc = AnsiToWide(UnprotectSpc(WideToAnsi(ini.ReadString(kSection, k.key, v.spc))));
    } else {
      v.*k.text = ini.ReadString(kSection, k.key, v.*k.text);
    }
  }
  // When the applications choice is off, the modem-side options are cleared after loading,
  // whatever the file held.
  if (!v.choiceApps) ClearModemOptions(v);
}

void CArm11Dlg::SaveSettings() {
  const CIniFile ini = SettingFile();
  const PageValues& v = values_;
  for (const SettingKey& k : kKeys) {
    // Flags are written as decimal text. The SPC is written sealed, and an empty result from
    // ProtectSpc (an empty code or a key failure) writes an empty value.
    if (k.flag) ini.WriteInt(kSection, k.key, v.*k.flag);
    else if (IsSpc(k)) ini.WriteString(kSection, k.key, QString::fromStdString(ProtectSpc(WideToAnsi(v.spc))));
    else ini.WriteString(kSection, k.key, v.*k.text);
  }
}

}  // namespace vantorel
