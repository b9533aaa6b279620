// The sections and keys of config.ini that the system reads, with their
// defaults. Sections keyed by the phone (chip code or MSM type name) give only
// the section name; their readers pass the key.
#pragma once

namespace cfg {

struct IntKey {
  const char* section;
  const char* key;
  int fallback;
};

struct TextKey {
  const char* section;
  const char* key;
  const char* fallback;
};

// Option defaults of the pages and the wizard; start-up mode.
inline constexpr char kFunction[] = "FUNCTION";
inline constexpr IntKey kSoftwareType{kFunction, "SOFTWARETYPE", 0};
inline constexpr IntKey kAppSelect{kFunction, "APPSELECT", 1};
inline constexpr TextKey kAppFile{kFunction, "APPFILE", ""};
inline constexpr IntKey kBootSelect{kFunction, "BOOTSELECT", 0};
inline constexpr TextKey kBootFile{kFunction, "BOOTFILE", ""};
inline constexpr IntKey kBaudRate{kFunction, "BAUDRATE", 0};
inline constexpr IntKey kEraseEfs{kFunction, "ERASEEFS", 0};
inline constexpr IntKey kEraseIso{kFunction, "ERASEISO", 0};
inline constexpr IntKey kBackupEsn{kFunction, "BACKUPESN", 0};
inline constexpr IntKey kBackupRf{kFunction, "BACKUPRF", 0};
inline constexpr IntKey kBackupOrvoNv{kFunction, "BACKUPORVONV", 0};
inline constexpr IntKey kBackupQcn{kFunction, "BACKUPQCN", 0};
inline constexpr TextKey kMulDir{kFunction, "MULDIR", ""};
inline constexpr IntKey kCheckSum{kFunction, "CHECKSUM", 0};
inline constexpr IntKey kNewBoot{kFunction, "NEWBOOT", 0};
inline constexpr IntKey kCheckMatch{kFunction, "CHECKMATCH", 0};
inline constexpr IntKey kIsoSelect{kFunction, "ISOSELECT", 1};
inline constexpr TextKey kIsoFile{kFunction, "ISOFILE", ""};
inline constexpr TextKey kDefaultSpc{kFunction, "DEFAULTSPC", "739218"};

// Page layout, port filter and control enable flags (0 disables).
inline constexpr char kInterface[] = "INTERFACE";
inline constexpr IntKey kPages{kInterface, "PAGES", 0};
inline constexpr IntKey kPortType{kInterface, "PORTTYPE", 0};
inline constexpr IntKey kAppCheck{kInterface, "APPCHECK", 1};
inline constexpr IntKey kAppCombo{kInterface, "APPCOMBO", 1};
inline constexpr IntKey kAppButton{kInterface, "APPBUTTON", 1};
inline constexpr IntKey kBootCheck{kInterface, "BOOTCHECK", 1};
inline constexpr IntKey kBootCombo{kInterface, "BOOTCOMBO", 0};
inline constexpr IntKey kBootButton{kInterface, "BOOTBUTTON", 0};
inline constexpr IntKey kBaudRateBox{kInterface, "BAUDRATEBOX", 1};
inline constexpr IntKey kEsnCheck{kInterface, "ESNCHECK", 1};
inline constexpr IntKey kRfCheck{kInterface, "RFCHECK", 1};
inline constexpr IntKey kOrvoNvCheck{kInterface, "ORVONVCHECK", 1};
inline constexpr IntKey kQcnCheck{kInterface, "QCNCHECK", 1};
inline constexpr IntKey kIsoCheck{kInterface, "ISOCHECK", 1};

// Port filter lists: a size key and the entries numbered 1 to size, named
// by prefix + number (NumberedKey).
inline constexpr char kDeviceInfo[] = "DEVICEINFO";
inline constexpr IntKey kIsNotSupportPortSize{kDeviceInfo, "IsNotSupportPortSize", 0};
inline constexpr char kIsNotSupportPortHwid[] = "IsNotSupportPortHWID";
inline constexpr IntKey kIsUsbSize{kDeviceInfo, "IsUSBSize", 0};
inline constexpr char kIsUsbHwid[] = "IsUSBHWID";
inline constexpr char kIsUsbType[] = "IsUSBType";
inline constexpr IntKey kIsSupportModemSize{kDeviceInfo, "IsSupportModemSize", 0};
inline constexpr char kIsSupportModemHwid[] = "IsSupportModemHWID";

// Sections keyed by the phone.
inline constexpr char kMsmType[] = "MSMTYPE";               // chip code -> comma list of MSM type names
inline constexpr char kNotGoToOffline[] = "NotGoToOffline";  // MSM type -> int, default 0
inline constexpr char kTrustMode[] = "TRUST_MODE";           // MSM type -> text, default "0"
inline constexpr char kMulType[] = "MULTYPE";                // MSM type -> multi-image layout name
inline constexpr char kMultiRamFile[] = "MULTIRAMFILE";      // MSM type -> comma list of loader base names
inline constexpr char kTrustModeDefault[] = "0";

// File names of the multi-image parts inside the multi-image folder.
inline constexpr char kKestrin[] = "Kestrin";
inline constexpr TextKey kKestrinFiles[] = {
    {kKestrin, "QCSBLH", "qcsblhd_cfgdata.mbn"}, {kKestrin, "DBL", "dbl.mbn"},
    {kKestrin, "FSBL", "fsbl.mbn"},              {kKestrin, "OSBL", "osbl.mbn"},
    {kKestrin, "AMSS", "amss.mbn"},              {kKestrin, "APPSBOOT", "appsboot.mbn"},
    {kKestrin, "APPS", "apps.mbn"},              {kKestrin, "DSP1", "dsp1.mbn"},
    {kKestrin, "PARTITION", "partition.mbn"},    {kKestrin, "PRIBL", "pbl.mbn"},
    {kKestrin, "QCSBL", "qcsbl.mbn"},            {kKestrin, "OEMBL", "oemsbl.mbn"},
    {kKestrin, "OEMBLH", "oemsblhd.mbn"},        {kKestrin, "AMSSH", "amsshd.mbn"},
    {kKestrin, "APPSBOOTH", "appsboothd.mbn"},   {kKestrin, "APPSH", "appshd.mbn"},
};

// Folder of the per-flash configuration-data headers; the section's other
// keys are flash names (default: the flash name itself).
inline constexpr char kQcsblhPathSection[] = "QCSBLH_PATH";
inline constexpr TextKey kQcsblhPath{kQcsblhPathSection, "path", "cfg_data"};

}  // namespace cfg
