// The phone's diagnostic port that Begin hands to the modem side comes from
// the modem-side library's port finder, over the real udev code under
// umockdev with the enumeration's device descriptions.
#include <gtest/gtest.h>

#include "dualtool/tests/window.h"
#include "engine/devices/tests/mock_ports.h"
#include "modemlib/orvoport.h"

namespace {

using PortFinder = devicestest::MockPorts;

TEST_F(PortFinder, BeginTakesThePhonesPortFromTheModemSideLibrary) {
  Load({"adapter.umockdev", "phone.umockdev", "board.umockdev"});
  const std::string port = COrvoPort().GetPortName();
  ASSERT_FALSE(port.empty());
  vantoreltest::Window w(program.Path());
  w.UseLibraryPortFinder();
  w.Open();
  // Nothing chosen: the operation runs through without touching the phone.
  w.Click(1016);
  ASSERT_TRUE(w.WaitIdle());
  EXPECT_EQ(w.Page().Arm9Param().portName, port);
  EXPECT_EQ(w.LogLines(), vantoreltest::Framed({}, true));
}

}  // namespace
