// Ending the program at once, as the update wizard's boxes do: no window is
// closed and nothing is saved; the operating system takes back what the
// process held.
#pragma once

#include <functional>

void EndProcessNow(int code);

// Tests catch the end: the hook gets the code and EndProcessNow returns.
// An empty hook restores the real end.
void SetProcessEndForTesting(std::function<void(int)> hook);
