// The switch of ChangeCDROM2Port over a given device seam.
#pragma once

#include "cdswitch/scsiport.h"

// Finds the phone's CD-ROM drive (the first that config.ini's device filter
// matches) and sends it the switch command.
void SwitchCdromToPorts(ScsiPort& port);
