// serial: one download of a main image (2 MiB) from a phone in boot ROM at an
// emulated line rate (460800), through (a) the NOR plug-in's Download export
// and (b) the normal download worker. Each phone runs in a process of its
// own and counts the bytes on its line; a run counts only when the phone's
// flash then holds the image byte for byte. The host's pauses are added up
// by its clock, as prescribed and as taken. The ratio (wall time - time
// paused) / wire time tells what the host adds to what the line needs.
//   serial [--size BYTES] [--baud RATE] [--pause-scale F] [--io-scale F]
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/downloadsetting.h"
#include "bench/support/phoneprocess.h"
#include "bench/support/report.h"
#include "bench/support/workerruns.h"
#include "diag/dmss_types.h"
#include "platform/dynlib.h"
#include "platform/event.h"
#include "platform/serialport.h"
#include "plugins/common/plugin_exports.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  const char* path;
  bool ok = false;
  double wallSeconds = 0;
  double prescribedSeconds = 0;  // the pauses the code asked for
  double pauseSeconds = 0;       // the time they took
  double probeSeconds = 0;       // the worker's detection waiting for replies the boot ROM never sends
  bench::WireBytes wire;
  double Ratio(int baud) const {
    return (wallSeconds - pauseSeconds - probeSeconds) / bench::WireSeconds(wire, baud);
  }
};

// What a host's callback does with the events: takes them in.
void CountEvent(int, std::uint32_t, std::uint32_t, std::uint32_t, const char*, void* context) {
  ++*static_cast<unsigned long*>(context);
}

// (a): the plug-in called as the worker calls it, on a port opened as the
// worker opens it.
bool RunPlugin(int baud, const std::string& image, const std::string& loader) {
  HANDLE port = plat::OpenSerialPort("COM1");
  if (port == INVALID_HANDLE_VALUE) return false;
  plat::SetPortLine(port, static_cast<DWORD>(baud));
  HANDLE stop = plat::CreateEvent();
  ISOPARTITIONINFO_S_TYPE iso{};
  unsigned long events = 0;
  int result = 0;
  if (HMODULE lathen = plat::LoadAppLibrary(plugins::kLathenDll)) {
    if (auto download = reinterpret_cast<LathenDownloadFn>(plat::GetProcAddress(lathen, plugins::kDownloadExport))) {
      result = download(port, &stop, 0, &iso, image.c_str(), "", loader.c_str(), CountEvent, &events);
    }
    plat::FreeLibrary(lathen);
  }
  plat::CloseHandle(stop);
  plat::CloseHandle(port);
  return result == 1;
}

// Runs one download against a phone of its own; run takes the time the run
// started and the result, to note what it waited for in detection.
template <class F>
Result Measure(const char* path, bench::DownloadSetting& setting, F run) {
  Result r;
  r.path = path;
  bench::PhoneProcess phone(setting.folder.PortDir(), "COM1", setting.baud);
  if (!phone.Serving()) return r;
  setting.clock.Reset();
  const auto start = Clock::now();
  r.ok = run(start, r);
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.prescribedSeconds = setting.clock.PrescribedSeconds();
  r.pauseSeconds = setting.clock.TakenSeconds();
  r.ok = phone.Finish(setting.image, r.wire) && r.ok;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Options options(bench::DownloadOptions("2097152"));
  if (!options.Parse(argc, argv)) return 2;
  bench::DownloadSetting run(options);
  const int baud = run.baud;

  const Result results[] = {
      Measure("(a) plug-in Download", run, [&](Clock::time_point, Result&) {
        return RunPlugin(baud, run.image, run.folder.LoaderPath());
      }),
      // The worker first probes for a phone in diagnostic mode, as it must:
      // up to the phone's FOUNDPHONE it waits out the probes' reply
      // time-outs, which are shown apart from the host's own time.
      Measure("(b) normal worker", run, [&](Clock::time_point start, Result& r) {
        return bench::WorkerRuns(1, baud, run.image, [&] {
                 r.probeSeconds =
                     std::chrono::duration<double>(Clock::now() - start).count() - run.clock.TakenSeconds();
               }).Run();
      }),
  };

  std::printf("serial: one download of %zu bytes at %d baud, phone in boot ROM\n", run.size, baud);
  bench::Table table({"path", "wall s", "bytes to phone", "bytes from phone", "wire s", "pauses s", "paused s",
                      "probe waits s", "(wall-paused-probe)/wire"});
  for (const Result& r : results) {
    table.Add({r.path, bench::Fixed(r.wallSeconds, 3), std::to_string(r.wire.received), std::to_string(r.wire.sent),
               bench::Fixed(bench::WireSeconds(r.wire, baud), 3), bench::Fixed(r.prescribedSeconds, 3),
               bench::Fixed(r.pauseSeconds, 3), bench::Fixed(r.probeSeconds, 3),
               r.ok ? bench::Fixed(r.Ratio(baud), 3) : "failed"});
  }
  table.Print();
  bool ok = true;
  for (const Result& r : results) {
    ok = ok && r.ok;
    if (r.ok) bench::PrintRatio(std::string(r.path) + ": (wall - paused - probe waits) / wire", r.Ratio(baud),
                                bench::Target::AtMost, 1.03);
  }
  return ok ? 0 : 1;
}
