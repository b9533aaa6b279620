/*
 * Builds the replies that the boot ROM and the RAM loader share. These are the single-byte ACK and
 * NAK, the 0x51, 0x52 and 0x55 version commands, the 0x92 flash information reply and the file
 * version record. AnswerVersionCommand returns whether it answered, so its callers NAK only what
 * it declined. A version command with a bad length is refused with 0x0D rather than NAKed.
 */
#include "testing/phonesim/download_replies.h"

#include "testing/phonesim/sim_fields.h"

namespace phonesim {

void Ack(Context& context) { context.Reply({0x02}); }
void Nak(Context& context) { context.Reply({0x03}); }

bool AnswerVersionCommand(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  switch (request[0]) {
    case 0x51: {
      Fields f(request);
      std::uint16_t value = static_cast<std::uint16_t>(f.Le(2));
      if (f.Short() || f.Left()) {
        Nak(context);
      } else {
        s.verifiedVersions.push_back(value);
        Ack(context);
      }
      return true;
    }
    case 0x52: {
      Bytes reply = {0x52};
      Bytes soft = s.softVersion;
      soft.resize(16, 0);
      reply.insert(reply.end(), soft.begin(), soft.end());
      // Any byte after 0x52 makes the request a refusal, 0x0D.
      context.Reply(request.size() == 1 ? reply : Bytes{0x0D});
      return true;
    }
    case 0x55:
      context.Reply(request.size() == 1 ? FileVersionReplyBytes(s) : Bytes{0x0D});
      return true;
    default:
      return false;
  }
}

Bytes FlashInfoReplyBytes(const FlashInfoReply& info) {
  Bytes reply = {0x92, static_cast<std::uint8_t>(info.name.size())};
  PutText(reply, info.name);
  // The short form carries only the name and the third word, the erase block size.
  if (info.shortForm) {
    PutLe(reply, info.words[2], 4);
    return reply;
  }
  reply.push_back(info.kind);
  PutLe(reply, static_cast<std::uint32_t>(info.entries.size()), 2);
  for (const auto& e : info.entries) {
    Bytes entry = e;
    // Each entry is padded or cut to exactly 8 bytes.
    entry.resize(8, 0);
    reply.insert(reply.end(), entry.begin(), entry.end());
  }
  for (std::uint32_t w : info.words) PutLe(reply, w, 4);
  return reply;
}

Bytes FileVersionReplyBytes(const DownloadState& state) {
  Bytes reply = {'V'};
  if (!state.fileVersion.empty()) {
    reply.insert(reply.end(), state.fileVersion.begin(), state.fileVersion.end());
    return reply;
  }
  // 'V', where the trailing values begin (E), the size word E - 4, three
  // values, one type-1 string record, the end of the list, three values.
  Bytes records;
  PutLe(records, 1, 2);
  PutLe(records, static_cast<std::uint32_t>(state.softwareVersion.size()), 2);
  PutText(records, state.softwareVersion);
  PutLe(records, 0, 2);
  // The 21 bytes are 'V' (1), the end offset (4), the size word (4) and the three values (12). For
  // example, with "SIMPHONE-1.0" the records take 2 + 2 + 12 + 2 = 18 bytes, so end = 39, the size
  // word is 35 and the reply is 45 bytes long.
  const std::uint32_t end = 21 + static_cast<std::uint32_t>(records.size());
  PutBe(reply, end, 4);
  PutLe(reply, end - 4, 4);
  for (std::uint32_t v : {1u, 0u, 0u}) PutLe(reply, v, 4);
  reply.insert(reply.end(), records.begin(), records.end());
  for (int i = 0; i < 3; ++i) PutLe(reply, 0, 2);
  return reply;
}

}  // namespace phonesim
