// Work done in a short-lived copy of this process: its answer comes back whole, and whatever
// goes wrong in it costs the copy alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "os_process.h"
#include "test_system.h"

namespace {

constexpr long long budget = 64LL * 1024 * 1024;
const std::string long_answer = std::string(200000, 'x') + "end";

std::string answers(const std::string& input) { return input + long_answer; }

std::string crashes(const std::string&) {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
  return "never";
}

std::string aborts(const std::string&) { std::abort(); }

std::string throws(const std::string&) { throw std::runtime_error("no"); }

std::string takes_too_much_memory(const std::string&) {
  std::vector<std::string> blocks;
  for (int i = 0; i < 64; ++i) blocks.emplace_back(8 * 1024 * 1024, 'x');
  return "never";
}

std::string never_ends(const std::string&) {
  while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

const std::vector<apart_work__> works = {{"answers", answers},
                                         {"crashes", crashes},
                                         {"aborts", aborts},
                                         {"throws", throws},
                                         {"takes-too-much-memory", takes_too_much_memory},
                                         {"never-ends", never_ends}};

}  // namespace

const std::vector<apart_work__>& apart_test_works() { return works; }

TEST(process_apart, a_fault_in_the_work_costs_only_the_copy) {
  // The input, with a NUL and more than a pipe holds at once, comes through whole.
  const std::string input = std::string("in\0put ", 7) + std::string(100000, 'i');
  struct row { const apart_work__& work; bool whole; int timeout_ms; };
  const row rows[] = {{works[0], true, 60000},  {works[1], false, 60000}, {works[2], false, 60000},
                      {works[3], false, 60000}, {works[5], false, 2000}};
  for (const row& r : rows) {
    std::string result = "stale";
    EXPECT_EQ(platform_run_apart(r.work, input, budget, r.timeout_ms, result), r.whole) << r.work.name;
    EXPECT_EQ(result, r.whole ? input + long_answer : "") << r.work.name;
  }
  // Nothing of the copies is left, and this process took none of their faults.
  EXPECT_TRUE(platform_descendants(platform_process_id()).empty());
}

TEST(process_apart, a_copy_is_held_to_its_memory_bound) {
  if (!memory_bound_enforced()) GTEST_SKIP() << "this system lets a copy grow past its bound (wine)";
  std::string result = "stale";
  EXPECT_FALSE(platform_run_apart(works[4], "", budget, 60000, result));
  EXPECT_EQ(result, "");
}
