// The event codes the flash plug-ins send through DownloadCallback. The host
// owns what each code becomes (text, message, progress share); this table
// fixes what each code means and carries. Unless noted, a, b and c are 0.
#pragma once

enum DownloadEvent : int {
  EV_RAM_MISSING = 0,          // the RAM loader file is missing, unreadable or empty
  EV_RAM_WRITE = 1,            // loader write progress: written, total, chunk
  EV_RAM_WRITE_FAIL = 2,       // written, total, 0
  EV_SET_BBINFO_FAIL = 3,      // the boot-block information was not taken back
  EV_BOOT_ERASE = 4,           // erased, total, erase chunk
  EV_BOOT_ERASE_FAIL = 5,      // erased, total, 0
  EV_BOOT_MISSING = 6,         // the boot image is missing, unreadable or empty
  EV_BOOT_WRITE = 7,           // written, total, chunk
  EV_BOOT_WRITE_FAIL = 8,      // written, total, 0
  EV_EFS_ERASE = 9,            // file system erase or rebuild progress
  EV_EFS_ERASE_FAIL = 10,      // erased, total, 0
  EV_CHECKSUM_ERASE = 11,      // erased, total, erase block
  EV_CHECKSUM_ERASE_FAIL = 12, // erased, total, 0
  EV_MAIN_ERASE = 13,          // erased, total, erase block
  EV_MAIN_ERASE_FAIL = 14,     // erased, total, 0
  EV_MAIN_MISSING = 15,        // the main (application) image is missing, unreadable or empty
  EV_MAIN_WRITE = 16,          // written, total, chunk
  EV_MAIN_WRITE_FAIL = 17,     // written, total, 0
  EV_CHECKSUM_WRITE = 18,      // writing the checksum or the ISO trailer begins
  EV_CHECKSUM_WRITE_FAIL = 19, // writing the checksum or the ISO trailer failed
  EV_RESTART = 20,             // a: the erase-all argument of a multi-image run, else 0
  EV_RESTART_FAIL = 21,
  EV_RAM_RUN = 24,             // the RAM loader is being started
  EV_IMAGE_FILE_MISSING = 25,  // a: which file of a multi-image set, 1 to 16
  EV_IMAGE_WRITE = 26,         // a: image type; b: chunk bytes (0 at the open); c: total (0 at the open)
  EV_IMAGE_WRITE_FAIL = 27,    // as 26
  EV_FLASH_NAME = 29,          // text: the flash name the loader reported
  EV_RAM_NO_ANSWER = 31,       // the started loader does not answer
  EV_UNKNOWN_LAYOUT = 33,      // no image layout for the phone's MSM type
  EV_FLASH_MISMATCH = 34,      // text: the phone's flash name
  EV_SECURITY_MODE_FAIL = 35,
  EV_IMAGE_TOO_LARGE = 36,     // a: the flash size in MiB
  EV_SAVED_IMAGE_UNREADABLE = 37,
  EV_MSM_MISMATCH = 38,
  EV_ISO_ERASE = 39,           // erased, total, erase block
  EV_ISO_ERASE_FAIL = 40,      // erased, total, 0
  EV_ISO_MISSING = 42,         // the ISO image is missing, unreadable or empty
  EV_ISO_WRITE = 43,           // written, total, chunk
  EV_ISO_WRITE_FAIL = 44,      // written, total, 0
  EV_ERASE_ALL = 45,           // erasing the whole flash begins
  EV_ERASE_ALL_FAIL = 46,
  EV_FORMAT_FS = 47,           // formatting the file system begins
  EV_FORMAT_FS_FAIL = 48,
};
