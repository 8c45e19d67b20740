// Tries are counted, never timed: the waits are what the backoff says they are.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

TEST(backoff, a_busy_service_is_waited_for_as_it_asks_unless_it_asks_too_much) {
  backoff__ service;
  int tries = 0;
  // Asks for 600 ms once (longer than the first wait), then answers.
  EXPECT_TRUE(with_retries_after(service, [&](int& asked_wait_ms) {
    asked_wait_ms = 600;
    return ++tries == 2;
  }));
  EXPECT_EQ(tries, 2);

  tries = 0;
  EXPECT_FALSE(with_retries_after(service, [&](int& asked_wait_ms) {
    asked_wait_ms = backoff_longest_asked_wait_ms + 1;
    return ++tries < 0;
  }));
  EXPECT_EQ(tries, 1) << "a wait longer than the bound is not slept";
  EXPECT_TRUE(service.down);

  const std::vector<std::pair<std::string, long long>> headers = {
      {"3", 3}, {"0", 1}, {"", 1}, {"-5", 1}, {"1.5", 1}, {"Wed, 21 Oct 2026 07:28:00 GMT", 1}, {"86400", 86400}};
  for (const auto& [header, seconds] : headers) EXPECT_EQ(retry_after_seconds(header), seconds) << header;
}
