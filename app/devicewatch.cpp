/*
 * Watches a udev monitor's descriptor with a socket notifier and passes each pending change's
 * event code to the callback on every wakeup. A monitor that fails to start yields no events.
 */
#include "app/devicewatch.h"

#include <QSocketNotifier>

CDeviceWatch::CDeviceWatch(std::function<void(DWORD event)> onChange) {
  if (!monitor_.Start()) return;
  notifier_ = std::make_unique<QSocketNotifier>(monitor_.GetFd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, onChange = std::move(onChange)] {
    DWORD event = 0;
    while (monitor_.ReadChange(event)) onChange(event);
  });
}

CDeviceWatch::~CDeviceWatch() = default;
