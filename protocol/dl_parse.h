// Parsing of the replies that fill the larger records. Each takes the
// unpacked reply with its CRC, code byte first, and never reads past it.
#pragma once

#include "protocol/dl_packing.h"
#include "protocol/dl_types.h"
#include "protocol/file_version_info.h"

namespace ferrel {

// The flash information reply (0x92): the full form with name, kind byte,
// entries and four words, or the short form with the block size alone.
// Clears the record first. 0, 3 for a reply of neither form, 6 for a name
// over 128 bytes or more than 32 entries.
DL_RET_E_TYPE ParseFlashInfo(const ReplyReader& reply, FLASH_INFO_TYPE& info);

// The file version reply ('V'). Clears the record first, and again when the
// reply does not parse (false).
bool ParseFileVersion(const ReplyReader& reply, file_versioninfo_s_type& info);

// The streaming loader's hello reply (0x02). 0, or 3 when the sector list
// does not fit the reply or the record.
DL_RET_E_TYPE ParseHello(const ReplyReader& reply, PARAMS_S_ML_TYPE& params);

}  // namespace ferrel
