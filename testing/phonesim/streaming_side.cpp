/*
 * Answers streaming-loader requests from the phone model's download state. Handle lets a hello
 * through in any state and refuses everything else until one has been answered. Open appends an
 * image and makes it the open one, Write stores chunks into it, and close or a new hello leaves no
 * image open. Refusals all go through Refuse and change nothing.
 */
#include "testing/phonesim/streaming_side.h"

#include "testing/phonesim/sim_fields.h"

namespace phonesim {
namespace {

constexpr char kHostMagic[] = "QCOM fast download protocol host";

// The refusal carries error code 1 as a little-endian u32.
void Refuse(Context& context) { context.Reply({0x0D, 0x01, 0x00, 0x00, 0x00}); }

void Hello(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  const std::string magic(request.begin() + 1, request.begin() + static_cast<long>(std::min<std::size_t>(request.size(), 33)));
  // 36 bytes are the code, the 32-byte magic and the three version and feature bytes; the reply
  // does not use those three values.
  if (request.size() != 36 || magic != kHostMagic) return Refuse(context);
  s.helloDone = true;
  ++s.hellos;
  // A repeated hello leaves no image open without marking the previous one closed.
  s.openImage = -1;
  const HelloReply& h = s.hello;
  Bytes reply = {0x02};
  std::string targetMagic = h.magic;
  // The phone's magic is padded with spaces, or cut, to exactly 32 characters.
  targetMagic.resize(32, ' ');
  PutText(reply, targetMagic);
  reply.push_back(h.version);
  reply.push_back(h.compatibleVersion);
  // Byte orders are mixed within the reply: block size, count and sector sizes are little-endian,
  // while flash base and window are big-endian.
  PutLe(reply, h.blockSize, 4);
  PutBe(reply, h.flashBase, 4);
  reply.push_back(static_cast<std::uint8_t>(h.flashName.size()));
  PutText(reply, h.flashName);
  PutBe(reply, h.windowSize, 2);
  PutLe(reply, static_cast<std::uint32_t>(h.sectorSizes.size()), 2);
  for (std::uint32_t size : h.sectorSizes) PutLe(reply, size, 4);
  context.Reply(reply);
}

void Open(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  if (request.size() < 2) return Refuse(context);
  StreamedImage image;
  Fields f(request);
  // Only a 10-byte open whose second byte is 0x82 is a partition range. A 0x82 open of any other
  // length is taken as an open by type 0x82.
  if (request[1] == 0x82 && request.size() == 10) {
    f.Le(1);
    image.byPartition = true;
    image.first = f.Le(4);
    image.last = f.Le(4);
  } else {
    image.type = static_cast<int>(f.Le(1));
    image.header = f.Rest();
  }
  // An image that was already open is not marked closed when a new one opens.
  s.images.push_back(std::move(image));
  s.openImage = static_cast<int>(s.images.size()) - 1;
  context.Reply({0x1C, 0x00});
}

void Write(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  Fields f(request);
  std::uint32_t offset = f.Le(4);
  Bytes data = f.Rest();
  // A block size of 0 in the hello reply lifts the limit on chunk length.
  if (f.Short() || s.openImage < 0 || (s.hello.blockSize != 0 && data.size() > s.hello.blockSize))
    return Refuse(context);
  s.images[static_cast<std::size_t>(s.openImage)].Write(offset, data);
  Bytes reply = {0x08};
  PutLe(reply, offset, 4);
  context.Reply(reply);
}

}  // namespace

void StreamingSide::Handle(const Bytes& request, Context& context) {
  DownloadState& s = context.Model().download;
  if (request[0] == 0x01) return Hello(request, context);
  if (!s.helloDone) return Refuse(context);
  Fields f(request);
  const bool alone = request.size() == 1;
  switch (request[0]) {
    case 0x03: {
      std::uint32_t address = f.Be(4);
      std::uint32_t length = f.Be(2);
      if (f.Short() || f.Left()) return Refuse(context);
      Bytes reply = {0x04};
      PutLe(reply, address, 4);
      // The read comes from the model's RAM, not from flash, and the u16 length caps it at 65535
      // bytes.
      Bytes data = s.ram.Read(address, length);
      reply.insert(reply.end(), data.begin(), data.end());
      return context.Reply(reply);
    }
    case 0x07:
      return Write(request, context);
    case 0x0B:
      if (!alone) return Refuse(context);
      ++s.streamResets;
      context.Reply({0x0C});
      return context.Restart();
    case 0x15:
      if (!alone) return Refuse(context);
      // A close with no image open is still answered with 0x16.
      if (s.openImage >= 0) s.images[static_cast<std::size_t>(s.openImage)].closed = true;
      s.openImage = -1;
      return context.Reply({0x16});
    case 0x17: {
      std::uint32_t mode = f.Le(1);
      if (f.Short() || f.Left()) return Refuse(context);
      s.securityMode = static_cast<int>(mode);
      return context.Reply({0x18});
    }
    case 0x19: {
      std::uint32_t override = f.Le(1);
      Bytes table = f.Rest();
      if (f.Short()) return Refuse(context);
      // Example: with a table already stored, a different table with override 0 gets status 1 and
      // nothing is stored. A first table, a repeat of the stored one, or a different one with
      // override 1 is taken and counted.
      if (!s.partitionTable.empty() && table != s.partitionTable && override != 1) return context.Reply({0x1A, 0x01});
      s.partitionTable = table;
      s.partitionOverride = override == 1;
      ++s.partitionTables;
      return context.Reply({0x1A, 0x00});
    }
    case 0x1B:
      return Open(request, context);
    case 0x1D: {
      // Fields missing from the shorter forms read as zero, and the has-flags record which fields
      // were sent.
      if (request.size() != 1 && request.size() != 5 && request.size() != 9) return Refuse(context);
      StreamErase erase;
      erase.hasAddress = request.size() >= 5;
      erase.hasLength = request.size() == 9;
      erase.address = f.Le(4);
      erase.length = f.Le(4);
      s.streamErases.push_back(erase);
      return context.Reply({0x1E});
    }
    case 0x1F:
      if (!alone) return Refuse(context);
      ++s.fileSystemFormats;
      return context.Reply({0x20, 0x00});
    case 0x81: {
      if (!alone) return Refuse(context);
      Bytes reply = {0x82};
      reply.insert(reply.end(), s.partitionInfo.begin(), s.partitionInfo.end());
      return context.Reply(reply);
    }
    default:
      return Refuse(context);
  }
}

}  // namespace phonesim
