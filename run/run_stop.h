// A converter that cannot go on in this run (a part it needs does not answer) throws this;
// the run frame ends the run with the message and exit status 1.
#pragma once
#include <string>

struct run_stop__ {
  std::string message;  // "\t...": printed as the run's closing message
};
