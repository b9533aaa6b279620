// A side that answers every request with the request itself; requests whose
// code is 0x7A switch the phone to the mode named by their second byte, 0x7B
// restarts it. For tests of the phone's own machinery.
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

class EchoSide : public Side {
 public:
  void Handle(const Bytes& request, Context& context) override {
    context.Reply(request);
    if (request[0] == 0x7A && request.size() > 1) context.SwitchMode(static_cast<Mode>(request[1]));
    if (request[0] == 0x7B) context.Restart();
  }
};

}  // namespace phonesim
