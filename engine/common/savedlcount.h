// The count of running saved-image downloads: raised and lowered by the
// saved-image workers around every run, read by the main window when the
// device set changes. One process-wide lock guards it.
#pragma once

int GetSaveDownloadCount();
void IncrementSaveDownloadCount();
void DecrementSaveDownloadCount();
