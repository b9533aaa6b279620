// Tests of code that reads udev: the device descriptions of fixtures/ under
// umockdev, with a port table and a program folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "testing/support/mockdevices.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace devicestest {

class MockPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = mock.Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }

  // Adds the devices of fixture files, by name.
  void Load(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::string error;
      ASSERT_TRUE(mock.Load(std::string(FIXTURE_DIR) + name, error)) << error;
    }
  }

  testsupport::MockDevices mock;
  testsupport::TempDir ports;
  testsupport::TempDir program;
  testsupport::ScopedEnv portDir{"PARVO_PORT_DIR", ports.Path()};
  testsupport::ScopedAppDir appDir{program.Path()};
};

}  // namespace devicestest
