// The phone's ISO area as the diagnostic client reads it: flag, area start,
// area length (0: the phone has none), image write address.
#pragma once

#include "diag/dmss_types.h"
