// The records and results of the diagnostic-command client. Records that
// mirror a reply keep the reply's byte layout (packed, little-endian
// fields), so a reply is copied into them as it stands, never beyond the
// record's size.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

enum DMSS_RET_E_TYPE {
  DMSS_RET_SUCCESS = 0,
  DMSS_RET_IO_ERROR = 1,        // detached, write failed, no reply in time
  DMSS_RET_NO_REPLY = 2,        // ten frames came without the reply
  DMSS_RET_BAD_REPLY = 3,       // reply too short, malformed or with a bad CRC
  DMSS_RET_PHONE_ERROR = 4,     // the phone answered with an error code
  DMSS_RET_REFUSED = 5,         // the phone answered with a failure status
  DMSS_RET_BAD_ARGUMENT = 6,    // a request that does not fit, or null data
  DMSS_RET_STOPPED = 7,         // the owner's stop event ended a wait
  DMSS_RET_DOWNLOAD_MODE = 8,   // SwitchToDownloader: the phone already speaks the download protocol
};

enum MODE_CHANGE_E_TYPE {
  MODE_OFFLINE_F = 1,
  MODE_RESET_F = 2,
};

#pragma pack(push, 1)

// Status reply (48 bytes).
struct STATUS_S_TYPE {
  BYTE cmd_code;
  BYTE state[3];
  DWORD esn;
  BYTE radio[24];
  WORD mode;  // 2 or 6: the phone is offline
  BYTE channel[14];
};

// Version reply (55 bytes).
struct VERSION_NUMBER_S_TYPE {
  BYTE cmd_code;
  char comp_date[11];
  char comp_time[8];
  char rel_date[11];
  char rel_time[8];
  char ver_dir[8];  // software version
  BYTE scm;
  BYTE mob_cai_rev;
  BYTE mob_model;  // chip code
  WORD mob_firm_rev;
  BYTE slot_cycle_index;
  BYTE hw_maj_ver;
  BYTE hw_min_ver;
};

// Extended build id reply (140 bytes): the build text from byte 12, ended
// by a NUL (a longer text is cut at 128 bytes, without a terminator).
struct BUILD_ID_S_TYPE {
  BYTE cmd_code;
  BYTE version;
  BYTE reserved[2];
  DWORD msm_hw_version;
  DWORD mobile_model_id;
  char build_id[128];
};

// NV item read and write (133 bytes). nv_stat: 0 valid, 5 inactive.
struct NV_S_TYPE {
  BYTE cmd_code;  // set by the client
  WORD item;
  BYTE item_data[128];
  WORD nv_stat;
};

// The phone's ISO area (13 bytes).
struct ISOPARTITIONINFO_S_TYPE {
  BYTE flag;
  DWORD start;
  DWORD length;  // 0: no ISO area
  DWORD writeAddr;
};

// Service programming code (7 bytes).
struct SPC_S_TYPE {
  BYTE cmd_code;  // set by the client
  char sec_code[6];
};

#pragma pack(pop)

static_assert(sizeof(STATUS_S_TYPE) == 48 && offsetof(STATUS_S_TYPE, mode) == 32);
static_assert(sizeof(VERSION_NUMBER_S_TYPE) == 55 && offsetof(VERSION_NUMBER_S_TYPE, ver_dir) == 39 &&
              offsetof(VERSION_NUMBER_S_TYPE, mob_model) == 49);
static_assert(sizeof(BUILD_ID_S_TYPE) == 140 && offsetof(BUILD_ID_S_TYPE, build_id) == 12);
static_assert(sizeof(NV_S_TYPE) == 133 && offsetof(NV_S_TYPE, item_data) == 3 && offsetof(NV_S_TYPE, nv_stat) == 131);
static_assert(sizeof(ISOPARTITIONINFO_S_TYPE) == 13);
static_assert(sizeof(SPC_S_TYPE) == 7);

// The status reply says the phone is offline (mode 2, or 6 on digital phones).
inline bool IsOfflineMode(const STATUS_S_TYPE& status) { return status.mode == 2 || status.mode == 6; }

// Feature table of QueryFeature: byte 0 at least 103 means the table
// reaches byte 104; bit 2 of byte 104 set means the phone supports MEID.
constexpr std::size_t kFeatureMeidByte = 104;
constexpr BYTE kFeatureMeidBit = 0x04;
