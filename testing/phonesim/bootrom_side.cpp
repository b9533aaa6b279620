/*
 * Decodes one boot ROM request by its first byte and answers through Context. Writes go to the RAM
 * image and erases go to the NOR array. Go records the jump address and, when RAM holds anything,
 * switches the port to DownloadState::loaderMode. Fields reads every value, and its Short and Left
 * checks NAK a request with too few or too many bytes. Codes not handled here go to the shared
 * version commands, and the ROM NAKs only those that AnswerVersionCommand also declines.
 */
#include "testing/phonesim/bootrom_side.h"

#include "testing/phonesim/download_replies.h"
#include "testing/phonesim/sim_fields.h"

namespace phonesim {
namespace {

// A write to RAM: the address, the length field and exactly that much data.
void Write(Context& context, std::uint32_t address, std::uint32_t length, Fields& f) {
  Bytes data = f.Rest();
  // The data must match the length field exactly. For example, a length of 4 followed by 3 data
  // bytes is NAKed and RAM is left untouched.
  if (f.Short() || data.size() != length) return Nak(context);
  context.Model().download.ram.Write(address, data);
  Ack(context);
}

}  // namespace

void BootRomSide::Handle(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  Fields f(request);
  switch (request[0]) {
    case 0x01: {
      // Only the low 20 bits of the 24-bit address are kept, so 0x1ABCDE becomes 0x0ABCDE.
      std::uint32_t address = f.Be(3) & 0xFFFFF;
      std::uint32_t length = f.Be(2);
      return Write(context, address, length, f);
    }
    case 0x0F: {
      std::uint32_t address = f.Be(4);
      std::uint32_t length = f.Be(2);
      return Write(context, address, length, f);
    }
    case 0x04: {
      std::uint32_t address = f.Be(3) & 0xFFFFF;
      std::uint32_t length = f.Be(3);
      // Trailing bytes, a short request or a false result from Erase each give a NAK.
      if (f.Short() || f.Left() || !s.nor.Erase(address, length)) return Nak(context);
      return Ack(context);
    }
    case 0x05: {
      std::uint32_t high = f.Be(2);
      std::uint32_t low = f.Be(2);
      if (f.Short() || f.Left()) return Nak(context);
      // For example, high 0x0100 and low 0x0000 give 0x01000000. The address and count are
      // recorded even when RAM is empty.
      s.goAddress = high << 16 | low;
      ++s.goCount;
      Ack(context);
      // With nothing loaded the jump leads nowhere: the boot ROM stays.
      if (!s.ram.Empty()) {
        s.started = true;
        context.SwitchMode(s.loaderMode);
      }
      return;
    }
    case 0x06:
      return request.size() == 1 ? Ack(context) : Nak(context);
    case 0x07: {
      if (request.size() != 1) return Nak(context);
      Bytes reply = {0x08};
      Bytes params = s.params;
      // Padded with zeros or cut to exactly 7 bytes, so the reply is always 8 bytes long.
      params.resize(7, 0);
      reply.insert(reply.end(), params.begin(), params.end());
      return context.Reply(reply);
    }
    case 0x0A:
      if (request.size() != 1) return Nak(context);
      ++s.bootResets;
      Ack(context);
      return context.Restart();
    case 0x0C: {
      if (request.size() != 1) return Nak(context);
      Bytes reply = {0x0D, static_cast<std::uint8_t>(s.bootVersion.size())};
      PutText(reply, s.bootVersion);
      return context.Reply(reply);
    }
    case 0x40: {
      if (request.size() != 1) return Nak(context);
      Bytes reply = {0x40};
      // 18 words of 4 bytes each, so 72 bytes follow the code.
      for (std::uint32_t w : s.bbinfo) PutBe(reply, w, 4);
      return context.Reply(reply);
    }
    default:
      if (!AnswerVersionCommand(request, context)) Nak(context);
  }
}

}  // namespace phonesim
