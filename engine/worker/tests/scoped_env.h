// The worker tests' name for an environment value set for a test's length.
#pragma once

#include "testing/support/scoped_env.h"

namespace workertest {

using testsupport::ScopedEnv;

}  // namespace workertest
