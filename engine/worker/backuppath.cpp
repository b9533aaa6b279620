/*
 * Builds the backup folder chain, one level at a time, and the backup file path from the phone's
 * names, the port name and local time. appDir must already end with a separator, since "Backup" is
 * appended directly to it.
 */
#include "engine/worker/backuppath.h"

#include <cstdio>

#include "platform/pathpart.h"

BackupPlace MakeBackupPlace(const std::string& appDir, const std::string& productName,
                            const std::string& esnMeid, const std::string& portName, const std::tm& t) {
  char date[32];
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  std::snprintf(date, sizeof date, "%04d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  char time[32];
  std::snprintf(time, sizeof time, "%02d_%02d_%02d", t.tm_hour, t.tm_min, t.tm_sec);

  BackupPlace place;
  std::string folder = appDir + "Backup";
  place.folders.push_back(folder);
  folder += "/" + plat::SanitizePathPart(productName, "OTHER");
  place.folders.push_back(folder);
  folder += "/" + std::string(date);
  place.folders.push_back(folder);
  place.file = folder + "/" + plat::SanitizePathPart(esnMeid, "UNKNOWN") + "_" +
               plat::SanitizePathPart(portName, "COM") + "_" + time + ".qnv";
  return place;
}
