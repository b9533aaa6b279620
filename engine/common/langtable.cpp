#include "engine/common/langtable.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/common/appfolder.h"
#include "engine/common/formatargs.h"
#include "engine/common/numtext.h"
#include "engine/common/stringtable.h"
#include "platform/text.h"

// Language file: one text per line, "<id>;;;<text>". The id is the decimal
// value of the leading digits before the first ";;;" (blanks and a sign
// allowed, no digits give 0); the text is everything after it, its first
// carriage return removed and every backslash-n pair turned into a line
// feed. Empty texts, lines without ";;;" or without anything before it are
// skipped; a later line of an id replaces an earlier one. Lines longer than
// 1023 characters are outside the format and skipped.

namespace {

constexpr size_t kMaxLine = 1023;

std::string Unescape(std::string text) {
  size_t cr = text.find('\r');
  if (cr != std::string::npos) text.erase(cr, 1);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::mutex g_mutex;
std::atomic<CLangTable*> g_table{nullptr};
std::atomic<bool> g_useBuiltin{true};

const CLangTable& Table() {
  CLangTable* table = g_table.load(std::memory_order_acquire);
  if (table) return *table;
  std::lock_guard<std::mutex> lock(g_mutex);
  table = g_table.load(std::memory_order_relaxed);
  if (!table) {
    static bool registered = false;
    if (!registered) {
      std::atexit(DestroyLangTable);
      registered = true;
    }
    table = new CLangTable;
    table->LoadFile(GetAppDir() + "resource/resource.txt");
    g_table.store(table, std::memory_order_release);
  }
  return *table;
}

}  // namespace

bool CLangTable::LoadFile(const std::string& path) {
  std::string bytes;
  if (!plat::ReadWholeFile(path, bytes)) return false;
  Load(bytes);
  return true;
}

void CLangTable::Load(std::string_view bytes) {
  for (const std::string& line : plat::SplitTextLines(bytes)) {
    if (line.empty() || line.size() > kMaxLine) continue;
    size_t sep = line.find(";;;");
    if (sep == std::string::npos || sep == 0) continue;
    std::string text = Unescape(line.substr(sep + 3));
    if (text.empty()) continue;
    texts_[LeadingInt(std::string_view(line).substr(0, sep))] = std::move(text);
  }
}

const std::string* CLangTable::Find(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? nullptr : &it->second;
}

std::string GetResString(int id) {
  const char* builtin = FindBuiltinString(id);
  if (const std::string* text = Table().Find(id)) {
    if (!builtin || !HasConversions(builtin) || SameFormatArguments(*text, builtin)) return *text;
    return builtin;  // a translated format that would misread its arguments
  }
  if (builtin && g_useBuiltin.load()) return builtin;
  return std::string();
}

void DestroyLangTable() {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_table.exchange(nullptr);
}

void UseBuiltinStringTable(bool use) { g_useBuiltin = use; }
