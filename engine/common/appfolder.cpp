/*
 * Both names return the platform's program folder unchanged.
 */
#include "engine/common/appfolder.h"

#include "platform/appdir.h"

std::string GetAppDir() { return plat::GetProgramDir(); }

std::string GetModuleDir() { return plat::GetProgramDir(); }
