#include "engine/common/downloadparam.h"

DownloadParam::DownloadParam()
    : baud(460800), eraseEFS(0), eraseISO(0), CHECKSUM(0), NEWBOOT(0), CHECKMATCH(0), trusted(0) {}

DownloadParam::~DownloadParam() = default;

NvParam::NvParam() : backupESN(0), spare(0), backupRF(0), backupORVONV(0), backupQCN(0), SPC(kDefaultSPC) {}

NvParam::~NvParam() = default;
