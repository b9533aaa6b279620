/*
 * Answers RAM-loader requests against the phone model's download state. Handle reads each
 * request's fields with Fields, picks the flash array through Target and queues an ACK, a NAK or a
 * reply on the context. Opening a NAND area sends later reads, writes and erases into it until
 * 0x42 closes it. Counters and received records stay in DownloadState so tests can inspect them.
 */
#include "testing/phonesim/ramloader_side.h"

#include "testing/phonesim/download_replies.h"
#include "testing/phonesim/sim_fields.h"

namespace phonesim {
namespace {

// The NOR array is the target whenever no NAND area is open, including after 0x42 has closed one.
FlashArray& Target(DownloadState& s) {
  switch (s.openArea) {
    case NandArea::Boot: return s.nandBoot;
    case NandArea::App: return s.nandApp;
    case NandArea::None: break;
  }
  return s.nor;
}

// Sends a NAK when the address or length field was cut short, when the data after them is not
// exactly length bytes, or when the array refuses the write. For example, a 0x81 with length 16
// and 15 data bytes gets a NAK.
void Program(Context& context, std::uint32_t address, std::uint32_t length, Fields& f) {
  Bytes data = f.Rest();
  if (f.Short() || data.size() != length || !Target(context.Model().download).Program(address, data))
    return Nak(context);
  Ack(context);
}

void OpenArea(Context& context, NandArea area, std::uint8_t reply) {
  DownloadState& s = context.Model().download;
  s.openArea = area;
  if (area == NandArea::App) {
    ++s.appInits;
    // Only the application area is erased when it opens; opening the boot area keeps its contents.
    s.nandApp.EraseAll();
  } else {
    ++s.bootInits;
  }
  context.Reply({reply});
}

}  // namespace

void RamLoaderSide::Handle(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  Fields f(request);
  const bool alone = request.size() == 1;
  switch (request[0]) {
    case 0x41:
      return alone ? OpenArea(context, NandArea::App, 0x41) : Nak(context);
    case 0x43:
      return alone ? OpenArea(context, NandArea::Boot, 0x43) : Nak(context);
    case 0x42:
      // A finish with no area open gets a NAK, so it leaves the finish counter unchanged.
      if (!alone || s.openArea == NandArea::None) return Nak(context);
      s.openArea = NandArea::None;
      ++s.nandFins;
      return Ack(context);
    case 0x44:
      if (!alone) return Nak(context);
      ++s.moduleInits;
      return context.Reply({0x44});
    case 0x80: {
      std::uint32_t address = f.Be(4);
      std::uint32_t length = f.Be(4);
      // Bytes left over after the two fields also get a NAK for the read, and so does a length
      // over 4096.
      if (f.Short() || f.Left() || length > 4096) return Nak(context);
      Bytes reply = {0x80, 0x02};
      PutBe(reply, length, 4);
      Bytes data = Target(s).Read(address, length);
      reply.insert(reply.end(), data.begin(), data.end());
      return context.Reply(reply);
    }
    case 0x81: {
      if (alone) {
        Bytes reply = {0x82};
        reply.insert(reply.end(), s.partitionInfo.begin(), s.partitionInfo.end());
        return context.Reply(reply);
      }
      std::uint32_t address = f.Be(4);
      std::uint32_t length = f.Be(4);
      return Program(context, address, length, f);
    }
    case 0x84: {
      std::uint32_t address = f.Be(4);
      std::uint32_t length = f.Be(4);
      if (f.Short() || f.Left() || !Target(s).Erase(address, length)) return Nak(context);
      return Ack(context);
    }
    case 0x86:
      return alone ? Ack(context) : Nak(context);
    case 0x8A:
      if (!alone) return Nak(context);
      ++s.ramResets;
      // The ACK is queued before the restart, which happens only once the replies are out, so the
      // host still receives it.
      Ack(context);
      return context.Restart();
    case 0x8F: {
      // The boot-block record, told apart from a write by its length field.
      if (request.size() == 77) {
        // 77 bytes are the code, a u32 of 72 and 72 record bytes. A 77-byte request whose first
        // field is not 72 falls through to the u16-length write below.
        Fields record(request);
        if (record.Be(4) == 72) {
          s.bbinfoReceived = record.Rest();
          ++s.bbinfoSets;
          return Ack(context);
        }
      }
      std::uint32_t address = f.Be(4);
      std::uint32_t length = f.Be(2);
      return Program(context, address, length, f);
    }
    case 0x90: {
      std::uint32_t length = f.Be(4);
      std::uint32_t sum = f.Be(4);
      if (f.Short() || f.Left()) return Nak(context);
      s.checksumReceived = true;
      s.checksumLength = length;
      s.checksumSum = sum;
      return Ack(context);
    }
    case 0x91:
      return alone ? context.Reply(FlashInfoReplyBytes(s.flashInfo)) : Nak(context);
    case 0x93: {
      std::uint32_t first = f.Be(4);
      std::uint32_t second = f.Be(4);
      if (f.Short() || f.Left()) return Nak(context);
      // A second value of 0 records the rebuild without erasing anything.
      if (second != 0 && !s.nor.Erase(first, second)) return Nak(context);
      s.efsRebuilds.emplace_back(first, second);
      return Ack(context);
    }
    default:
      // Codes that neither this switch nor the shared version-command handler takes get a NAK.
      if (!AnswerVersionCommand(request, context)) Nak(context);
  }
}

}  // namespace phonesim
