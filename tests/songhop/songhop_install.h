// One copy of the songhop program for one test (program_install.h).
#pragma once
#include "program_install.h"

class songhop_install : public program_install {
 public:
  songhop_install() : program_install(SONGHOP_EXE, "songhop") {}
};
