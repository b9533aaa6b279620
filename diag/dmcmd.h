// CDMCmd: the diagnostic-command client for one serial port that its user
// opened. Each operation sends one request and waits for its reply frame,
// over the download protocol's framing and frame link; every wait also
// watches the owner's stop event, so setting it ends the operation in
// progress. An object is used by one thread at a time and never opens or
// closes the port.
#pragma once

#include <memory>

#include "diag/dmss_types.h"
#include "platform/wintypes.h"

namespace ferrel {
class FrameLink;
}
namespace halyon {
class FrameReader;
}

class CDMCmd {
 public:
  // Keeps the address of the owner's variable that holds its stop event;
  // the variable is read at every send and receive.
  explicit CDMCmd(HANDLE& stopEvent);
  virtual ~CDMCmd();
  CDMCmd(const CDMCmd&) = delete;
  CDMCmd& operator=(const CDMCmd&) = delete;

  BOOL Attach(HANDLE port);
  BOOL Detach();

  // 0: the phone answers in diagnostic mode; the record holds its status.
  DMSS_RET_E_TYPE ReadStatus(STATUS_S_TYPE& status);
  DMSS_RET_E_TYPE ReadVersion(VERSION_NUMBER_S_TYPE& version);
  DMSS_RET_E_TYPE ReadBuildID(BUILD_ID_S_TYPE& build);
  DMSS_RET_E_TYPE ReadESN(unsigned long& esn);
  // Fills at most words 16-bit words of table with the feature table.
  DMSS_RET_E_TYPE QueryFeature(unsigned short* table, unsigned short words);
  DMSS_RET_E_TYPE ReadISOInfo(ISOPARTITIONINFO_S_TYPE& info);
  // 0: the phone answered; packet then holds the item's data and status.
  DMSS_RET_E_TYPE ReadNV(NV_S_TYPE& packet);
  // 0 only when the phone wrote the item (reply status 0).
  DMSS_RET_E_TYPE WriteNV(NV_S_TYPE packet);
  // 0: the code was accepted.
  DMSS_RET_E_TYPE CheckSPC(SPC_S_TYPE spc);
  DMSS_RET_E_TYPE ChangeMode(MODE_CHANGE_E_TYPE mode);
  // 0: switched; DMSS_RET_DOWNLOAD_MODE (8): the phone was already there.
  DMSS_RET_E_TYPE SwitchToDownloader();
  DMSS_RET_E_TYPE SetLogMask(unsigned long mask);
  DMSS_RET_E_TYPE SetMessageLvl(unsigned short level);
  DMSS_RET_E_TYPE SetLogMaskEx(unsigned char* mask, unsigned long length);
  DMSS_RET_E_TYPE SetEventReport(int enable);
  // 0: the phone accepted the reboot into fastboot.
  int EnterToFastboot();

 private:
  enum class Accept { Reply, OrDownloadMode };
  // Sends the request built in the link's buffer and waits for the reply
  // whose code is the request's; the reply is then in the link's buffer.
  DMSS_RET_E_TYPE Exchange(std::size_t length, Accept accept = Accept::Reply);
  DMSS_RET_E_TYPE Failed() const;
  const BYTE* Reply() const;
  std::size_t ReplyLength() const;

  HANDLE* stopEvent_;
  std::unique_ptr<ferrel::FrameLink> link_;
  std::unique_ptr<halyon::FrameReader> reader_;
};
