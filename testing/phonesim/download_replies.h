// Replies that more than one download side gives, built from the phone's
// settings in DownloadState.
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

// 0x02, the boot ROM's and the RAM loader's acknowledgement.
void Ack(Context& context);
// 0x03, their refusal.
void Nak(Context& context);

// The version commands that the boot ROM and the RAM loader both answer:
// 0x51 version check (u16 little-endian) -> 0x02; 0x52 -> 0x52 and the 16
// bytes of the software version; 0x55 -> 'V' and the file version record.
// Refusals of these are 0x0D. False when the request is none of them.
bool AnswerVersionCommand(const Bytes& request, Context& context);

// The RAM loader's flash information (0x92), in its full or short form.
Bytes FlashInfoReplyBytes(const FlashInfoReply& info);
// The file version record, 'V' first.
Bytes FileVersionReplyBytes(const DownloadState& state);

}  // namespace phonesim
