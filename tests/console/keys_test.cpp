// Key combinations as bytes, and how presses are told from a held key's repeats.
#include "keys.h"

#include <gtest/gtest.h>

#include "pause.h"

namespace {

TEST(key_sequences, names_what_a_terminal_sends) {
  EXPECT_EQ(key_sequences(key_ctrl, key_p, 0, 0), std::vector<std::string>{"\x10"});
  EXPECT_EQ(key_sequences(key_ctrl, key_end, 0, 0),
            (std::vector<std::string>{"\x1b[1;5F", "\x1b[8^"}));
  EXPECT_TRUE(key_sequences(key_ctrl, key_shift, 0, 0).empty());  // modifiers alone send nothing
  EXPECT_TRUE(key_sequences(key_p, 0, 0, 0).empty());
}

TEST(pause_keys, are_keys_a_terminal_delivers) {
  pause_param p(nullptr, "");
  EXPECT_FALSE(
      key_sequences(p.pause_keys[0], p.pause_keys[1], p.pause_keys[2], p.pause_keys[3]).empty());
  EXPECT_FALSE(key_sequences(p.end_keys[0], p.end_keys[1], 0, 0).empty());
  EXPECT_STREQ(pause_keys_text, "CTRL + P");
}

TEST(split_keys, cuts_complete_keys_and_keeps_an_unfinished_sequence) {
  struct row__ {
    const char* name;
    std::string input;
    std::vector<std::string> keys;
    std::string left;
  } rows[] = {
      {"control_bytes",
       "\x10"
       "a",
       {"\x10", "a"},
       ""},
      {"ctrl_end", "\x1b[1;5F\x10", {"\x1b[1;5F", "\x10"}, ""},
      {"rxvt_ctrl_end", "\x1b[8^", {"\x1b[8^"}, ""},
      {"unfinished_csi", "\x10\x1b[1;5", {"\x10"}, "\x1b[1;5"},
      {"lone_escape_waits", "\x1b", {}, "\x1b"},
      {"escape_then_control_byte", "\x1b\x10", {"\x1b", "\x10"}, ""},
      {"alt_key", "\x1bx", {"\x1bx"}, ""},
      {"ss3_key", "\x1bOF", {"\x1bOF"}, ""},
      {"cursor_report_is_one_key", "\x1b[12;40R", {"\x1b[12;40R"}, ""},
  };
  for (row__& r : rows) {
    std::string input = r.input;
    EXPECT_EQ(split_keys(input), r.keys) << r.name;
    EXPECT_EQ(input, r.left) << r.name;
  }
}

TEST(key_reader, counts_a_held_key_once) {
  const std::vector<std::string> pause_key{"\x10"};
  key_reader__ reader;
  reader.feed("\x10", 0);
  EXPECT_TRUE(reader.take(pause_key));
  EXPECT_FALSE(reader.take(pause_key));
  // The terminal repeats a held key after its delay, then every few tens of ms.
  for (long long t = 500; t < 2000; t += 33) reader.feed("\x10", t);
  EXPECT_FALSE(reader.take(pause_key));
  // Let go, then pressed again.
  reader.feed("\x10", 2000 + key_reader__::repeat_window_ms);
  EXPECT_TRUE(reader.take(pause_key));
}

TEST(key_reader, keeps_other_presses_for_their_own_test) {
  key_reader__ reader;
  reader.feed("\x10x\x1b[1;5", 0);
  reader.feed("F", 10);  // the rest of a sequence split between two reads
  EXPECT_TRUE(reader.take({"\x1b[1;5F"}));
  EXPECT_FALSE(reader.take({"\x1b[1;5F"}));
  EXPECT_TRUE(reader.take({"\x10"}));
  EXPECT_FALSE(reader.take({"\x10"}));
}

// CTRL + END withdraws a pause asked for before it, not one asked for after it.
TEST(key_reader, an_end_press_withdraws_the_pause_presses_before_it) {
  const std::vector<std::string> pause_key{"\x10"};
  const std::vector<std::string> end_key{"\x1b[1;5F"};
  key_reader__ reader;
  reader.feed("x\x10\x1b[1;5F", 0);
  reader.feed("\x10", 1000);
  EXPECT_TRUE(reader.take_withdrawing(end_key, pause_key));
  EXPECT_FALSE(reader.take_withdrawing(end_key, pause_key));
  EXPECT_TRUE(reader.take(pause_key));
  EXPECT_FALSE(reader.take(pause_key));
  EXPECT_TRUE(reader.take({"x"}));
}

TEST(key_reader, keeps_only_recent_presses) {
  key_reader__ reader;
  for (int i = 0; i < 100; ++i)
    reader.feed(std::string(1, static_cast<char>('!' + i % 90)), i * 1000);
  EXPECT_EQ(reader.keys.size(), key_reader__::kept_keys);
}

TEST(pause_param, launch_and_terminate_handshake) {
  pause_param p(nullptr, "");
  p.terminate();  // not running: returns at once
  EXPECT_EQ(p.running, 0);
  p.launch();
  EXPECT_EQ(p.running, 1);
  p.launch();  // a second launch starts no second watcher
  EXPECT_EQ(p.running, 1);
  p.terminate();
  EXPECT_EQ(p.running, 0);
  EXPECT_EQ(p.stop_request, 0);
  EXPECT_EQ(p.resume(), 0);  // nothing pending
}

TEST(pause_param, clamps_the_interval_and_reports_a_pending_end_request) {
  pause_param p(nullptr, "");
  p.interval = 5;
  p.launch();
  EXPECT_EQ(p.interval, 20);
  p.end_request = 1;
  p.pause_request = 1;
  EXPECT_EQ(p.resume(), 1);  // at once, without a notice; the pause request is dropped
  EXPECT_EQ(p.end_request, 0);
  EXPECT_EQ(p.pause_request, 0);
  EXPECT_EQ(p.running, 1);  // the watcher was started again
}

TEST(pause_param, disabled_does_nothing) {
  pause_param p(nullptr, "");
  p.enabled = 0;
  p.launch();
  EXPECT_EQ(p.running, 0);
  p.pause_request = 1;
  EXPECT_EQ(p.resume(), 0);
}

}  // namespace
