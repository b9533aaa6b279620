/*
 * Formats a printf-style line, picks its colour by type and hands it to the page registered
 * through SetLogPage. The page pointer is atomic, so any thread can log while another sets or
 * clears it. Lines that arrive with no page set are dropped.
 */
#include "dualtool/outputmessage.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "dualtool/apptext.h"
#include "dualtool/arm11dlg.h"

namespace vantorel {
namespace {
std::atomic<CArm11Dlg*> g_page{nullptr};
}

COLORREF LogColor(int type) {
  switch (type) {
    case 0: return RGB(255, 0, 0);
    case 1: return RGB(0, 100, 0);
    case 3: return RGB(0, 0, 255);
    default: return RGB(0, 0, 0);
  }
}

void OutputMessage(int type, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (CArm11Dlg* page = g_page.load()) page->SendLogLine(AnsiToWide(buffer), LogColor(type));
}

void SetLogPage(CArm11Dlg* page) { g_page = page; }

}  // namespace vantorel
