// What the library sets up when it is loaded.
#include "engine/common/langtable.h"

namespace {

// The library shows only what the language file beside its host program
// holds.
const bool kLanguageFileOnly = (UseBuiltinStringTable(false), true);

}  // namespace
