// Tries are counted, never timed: the waits are what the backoff says they are.
#include <gtest/gtest.h>

#include <iterator>

#include "backoff.h"

TEST(backoff, a_request_gets_a_few_tries_and_a_service_given_up_gets_one) {
  backoff__ service;
  int tries = 0;
  EXPECT_TRUE(with_retries(service, [&] { return ++tries == 3; }));
  EXPECT_EQ(tries, 3);

  tries = 0;
  EXPECT_FALSE(with_retries(service, [&] { return ++tries < 0; }));
  EXPECT_EQ(tries, 1 + static_cast<int>(std::size(backoff_waits_ms)));
  EXPECT_TRUE(service.down);

  // Down: one try, no wait, until an answer comes; then the tries are back.
  tries = 0;
  EXPECT_FALSE(with_retries(service, [&] { return ++tries < 0; }));
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(with_retries(service, [&] { return ++tries == 2; }));
  EXPECT_FALSE(service.down);
  tries = 0;
  EXPECT_TRUE(with_retries(service, [&] { return ++tries == 2; }));
  EXPECT_EQ(tries, 2);
}
