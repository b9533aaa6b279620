/*
 * Defaults the record: 921600 baud, every switch off, strings empty, and the SPC taken from
 * DefaultSPC.
 */
#include "engine/common/downloadparam.h"
#include "modemlib/arm9download.h"

DownloadParamArm9::DownloadParamArm9()
    : baud(921600),
      eraseEFS(0),
      eraseISO(0),
      CHECKSUM(0),
      NEWBOOT(0),
      CHECKMATCH(0),
      trusted(0),
      backupESN(0),
      spareNv(0),
      backupRF(0),
      backupORVONV(0),
      SPC(DefaultSPC()) {}

DownloadParamArm9::~DownloadParamArm9() = default;
