#include "protocol/dlcmd.h"

#include "protocol/dl_packing.h"

// No command leaves anything running when it returns: the port's I/O is
// done by waits that end with the call (a reply, a time-out or a stop), so
// an object may be destroyed as soon as its last command has returned.

CDLCmd::CDLCmd(HANDLE& stopEvent) : link_(stopEvent) {}

CDLCmd::~CDLCmd() = default;

BOOL CDLCmd::Attach(HANDLE port) {
  link_.Attach(port);
  return TRUE;
}

BOOL CDLCmd::Detach() {
  link_.Detach();
  return TRUE;
}

void CDLCmd::ZeroAllData() { link_.ClearBuffers(); }

ferrel::RequestWriter CDLCmd::Begin() {
  ZeroAllData();
  return ferrel::RequestWriter(link_.Request(), ferrel::FrameLink::kMaxRequest);
}

ferrel::ReplyReader CDLCmd::Reply() const { return ferrel::ReplyReader(link_.Reply(), link_.ReplyLength()); }

DL_RET_E_TYPE CDLCmd::Exchange(const ferrel::RequestWriter& request, const Expect& expect) {
  if (!request.Ok()) return DL_RET_BAD_ARG;
  switch (link_.SendRequest(request.Length(), expect.flagAfter64)) {
    case ferrel::FrameLink::SendResult::Sent: break;
    case ferrel::FrameLink::SendResult::Refused: return DL_RET_BAD_ARG;
    case ferrel::FrameLink::SendResult::Failed: return DL_RET_IO_FAIL;
  }
  bool refused = false;
  bool found = false;
  for (int pass = 0; pass < 10 && !found; ++pass) {
    if (!link_.ReceiveReply(expect.timeoutMs)) return DL_RET_IO_FAIL;
    const BYTE code = link_.Reply()[0];
    if (code == expect.error) {
      if (!expect.errorKeepsReading) return DL_RET_REFUSED;
      refused = true;
    } else if (code == expect.code && (expect.secondByte < 0 || link_.Reply()[1] == expect.secondByte)) {
      found = true;
    } else if (expect.pingAnswer && code == 0x11) {
      return DL_RET_ALTERNATIVE;
    }
  }
  if (refused) return DL_RET_REFUSED;
  if (!found) return DL_RET_IO_FAIL;
  if (link_.ReplyLength() < expect.minLength) return DL_RET_BAD_REPLY;
  if (expect.checkCrc && !link_.ReplyCrcOk()) return DL_RET_CRC_FAIL;
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::Simple(BYTE code, const Expect& expect) { return Exchange(Begin().Byte(code), expect); }
