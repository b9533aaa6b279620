// The library's exports. No exception leaves them: a fatal fault or a lack
// of memory ends the call with its failure result, after the queue, the
// images and the device handle of the call have been released.
#include <new>

#include "fastboot/log.h"
#include "fastboot/operation.h"
#include "fastboot/quarrin.h"

namespace {

template <class Result, class Work>
Result Guarded(LogFn log, Result failure, Work work) {
  quarrin::SetLogFunction(log);
  try {
    return work();
  } catch (const quarrin::FatalError&) {
  } catch (const std::bad_alloc&) {
    try {
      quarrin::ReportFatal("out of memory");
    } catch (const quarrin::FatalError&) {
    }
  } catch (...) {
  }
  return failure;
}

}  // namespace

extern "C" char Quarrin(void*, const DownloadParamArm11& param, LogFn log) {
  return Guarded<char>(log, 0, [&] {
    DownloadParamArm11 copy = param;
    return quarrin::RunOperation(copy);
  });
}

extern "C" bool Arm11HasDevice(void*, LogFn log) {
  return Guarded<bool>(log, false, [] { return quarrin::FindDevice() != nullptr; });
}

extern "C" bool Arm11Reset(void*, LogFn log) {
  return Guarded<bool>(log, false, [] { return quarrin::ResetDevice(); });
}
