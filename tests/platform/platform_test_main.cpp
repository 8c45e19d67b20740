// The platform tests' main: in a copy started to do work apart it does that work alone.
#include <gtest/gtest.h>

#include "test_system.h"

int main(int argc, char** argv) {
  platform_copy_main(argc, argv, apart_test_works());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
