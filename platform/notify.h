// Message boxes and beeps asked for by code that has no window of its own
// (the NV file class, the libraries). They go to a sink that the user
// interface installs and shows on its own thread; without a sink they are
// kept in a list that tests can read.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct UserNotice {
  enum class Kind { MessageBox, Beep } kind;
  std::string text;     // message box text
  std::string caption;  // message box caption
  unsigned flags = 0;   // message box style or beep type
};

using NoticeSink = std::function<void(const UserNotice&)>;

// Installs the sink (empty restores the list).
void SetNoticeSink(NoticeSink sink);
void ShowMessageBox(const std::string& text, const std::string& caption = std::string(), unsigned flags = 0);
void MessageBeep(unsigned type = 0);

// What reached no sink, oldest first; and clearing it.
std::vector<UserNotice> TakeUnshownNotices();

}  // namespace plat
