// The pages' last choices in the registry store, under the machine-wide key
// SOFTWARE\Tavrin\Flashwell\<page key>. Keys are opened, never created:
// installation creates them (MakePageKeys).
#pragma once

#include <string>

inline constexpr char kRegDownloadPage[] = "SOFTWARE\\Tavrin\\Flashwell\\Download Page";
inline constexpr char kRegExDownloadPage[] = "SOFTWARE\\Tavrin\\Flashwell\\ExDownload Page";
inline constexpr char kRegISODownloadPage[] = "SOFTWARE\\Tavrin\\Flashwell\\ISODownload Page";
inline constexpr char kRegMulDownloadPage[] = "SOFTWARE\\Tavrin\\Flashwell\\MulDownload Page";
inline constexpr char kRegSaveDownloadPage[] = "SOFTWARE\\Tavrin\\Flashwell\\SaveDownload Page";

// The longest text a read gives back; a longer value fails the read.
constexpr std::size_t kRegValueMax = 127;

// Reads a text value. False when the key or value is missing or the value is
// longer than kRegValueMax bytes; text is then left as it was.
bool RegReadString(const std::string& keyPath, const std::string& valueName, std::string& text);

// Writes a text value; false when the key is missing or the write fails.
bool RegWriteString(const std::string& keyPath, const std::string& valueName, const std::string& text);

// Creates every page key, and the subkeys AppFileList and BootFileList of
// the pages that keep image file histories, in the store file (installation
// and the build's program folder); values already there stay.
bool MakePageKeys(const std::string& storeFile);
