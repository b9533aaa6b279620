// CVantorelApp: the application object. The program is its main dialog,
// shown modally; when the dialog ends the program ends.
#pragma once

namespace vantorel {

class CVantorelApp {
 public:
  // Shows the main dialog until it closes; false: the program ends.
  bool InitInstance();
};

}  // namespace vantorel
