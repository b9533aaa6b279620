// The modem-side download library: what a program that imports it includes.
#pragma once

#include "modemlib/arm9download.h"
#include "modemlib/modemmessages.h"
#include "modemlib/orvoport.h"
