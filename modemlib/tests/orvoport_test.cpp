// COrvoPort against device descriptions under umockdev: the real udev
// enumeration with its COM numbers, then the scan for the phones' keys.
#include "modemlib/orvoport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/devices/tests/mock_ports.h"

namespace modemtest {
namespace {

class OrvoPorts : public devicestest::MockPorts {
 protected:
  static std::string Listed(const std::vector<PortInfo>& list) {
    std::string s;
    for (const PortInfo& p : list) s += p.portName + "=" + p.vidPid + ";";
    return s;
  }

  COrvoPort finder;
};

TEST_F(OrvoPorts, ThePhonesPortsAreFoundByTheirIdsInEnumerationOrder) {
  Load({"phone.umockdev", "adapter.umockdev", "makerport.umockdev", "excluded.umockdev", "board.umockdev"});
  std::vector<PortInfo> list{PortInfo("COM99", "stale")};
  finder.GetPorts(list);
  EXPECT_EQ(Listed(list), "COM2=vid_7e1a&pid_fff1;COM4=vid_7e1a&pid_ffe3;");
  EXPECT_EQ(finder.GetPortName(), "COM2");
  EXPECT_EQ(finder.GetPortPIDVID(), "vid_7e1a&pid_fff1");
}

TEST_F(OrvoPorts, NoPhonePortGivesEmptyAnswers) {
  Load({"adapter.umockdev", "board.umockdev"});
  std::vector<PortInfo> list{PortInfo("COM99", "stale")};
  finder.GetPorts(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(finder.GetPortName(), "");
  EXPECT_EQ(finder.GetPortPIDVID(), "");
}

}  // namespace
}  // namespace modemtest
