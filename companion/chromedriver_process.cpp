/*
 * Launches ChromeDriver and learns from its log which port it took. The start loop looks every 50
 * ms, first whether the process still lives, then for the port in the log, then whether the driver
 * answers as ready on that port. A failure after the launch goes through stop_chromedriver, which
 * also resets the record.
 */
#include "chromedriver_process.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "files.h"
#include "os_process.h"
#include "webdriver.h"

namespace {

// The driver's own line once it listens: "ChromeDriver was started successfully on port N."
int port_in_log(const std::string& log) {
  // atoi stops at the first non-digit, so "port 9515." gives 9515; 0 means the line is not in the
  // log yet.
  const std::string marker = "started successfully on port ";
  std::size_t at = log.find(marker);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + marker.size());
}

// The driver's last words, kept short, for the reason of a failed start.
std::string log_tail(const std::string& log) {
  std::string text = log.size() > 300 ? log.substr(log.size() - 300) : log;
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

bool start_chromedriver(const std::string& exe, const std::string& log_file, int timeout_ms,
                        chromedriver__& driver, std::string& error) {
  driver = chromedriver__();
  driver.pid = platform_start_logged({exe, "--port=0"}, log_file);
  if (driver.pid < 0) {
    error = "ChromeDriver could not be started from " + exe;
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!platform_process_alive(driver.pid)) {
      error = "ChromeDriver ended at its start: " + log_tail(text_to_string(log_file));
      stop_chromedriver(driver);
      return false;
    }
    if (driver.port == 0) driver.port = port_in_log(text_to_string(log_file));
    if (driver.port > 0 && webdriver_ready(driver.port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  error = "ChromeDriver was not ready within " + std::to_string(timeout_ms / 1000) + " s: " +
          log_tail(text_to_string(log_file));
  stop_chromedriver(driver);
  return false;
}

void stop_chromedriver(chromedriver__& driver) {
  // The pid is needed to end the process tree, so the record is reset only afterwards.
  platform_end_process_tree(driver.pid, 3000);
  driver = chromedriver__();
}
