// The login's address opened in the user's browser the system's way: the program registered
// for https, given the address as one argument; started apart from a job that ends all it
// holds, so the browser outlives the run; and nothing opened for an address that is not plain.
// The tests register their stand-in browser for https while they run (wine's own would hand
// the address to the desktop's browser).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "hex_text.h"
#include "os_process.h"
#include "os_spawn_win32.h"
#include "test_paths.h"

namespace {

const char address[] = "https://127.0.0.1:9/authorize?client_id=abc&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888%2F"
                       "callback&state=x-_~.&scope=a%20b";

// The stand-in is https's handler until the object goes; what was there before comes back.
class stand_in_browser {
 public:
  explicit stand_in_browser(const std::string& record) {
    RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = 0;
    had_ = RegQueryValueExW(key_, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    if (had_) {
      before_.resize(size / sizeof(wchar_t) + 1);
      RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(&before_[0]), &size);
      before_.resize(wcslen(before_.c_str()));
    }
    set(L"\"" + wide_of(test_child()) + L"\" stand-in-browser \"" + wide_of(record) + L"\" \"%1\"");
  }
  ~stand_in_browser() {
    if (had_) set(before_);
    else RegDeleteValueW(key_, nullptr);
    RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* key = L"https\\shell\\open\\command";
  void set(const std::wstring& command) {
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool had_ = false;
  std::wstring before_;
};

// The stand-in's record: its id, then each argument it was given.
struct opened__ {
  int pid = 0;
  std::vector<std::string> arguments;
};

opened__ opened(const std::string& record) {
  opened__ o;
  std::string text = read_whole_file(record);
  std::size_t line = text.find('\n');
  if (line == std::string::npos) return o;
  o.pid = std::atoi(text.substr(0, line).c_str());
  for (std::size_t start = line + 1, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    o.arguments.push_back(text.substr(start, end - start));
  return o;
}

void end_process(int pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return;
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

}  // namespace

TEST(open_address_win32, the_registered_browser_gets_the_address_as_one_argument) {
  scratch_folder scratch;
  const std::string record = scratch.file("opened.txt");
  stand_in_browser browser(record);
  ASSERT_TRUE(platform_open_address(address));
  ASSERT_TRUE(eventually([&] { return opened(record).pid > 0; }, 20000));
  opened__ o = opened(record);
  EXPECT_EQ(o.arguments, std::vector<std::string>{hex(address)});
  end_process(o.pid);
}

// The run in a job that ends all it holds once its last handle goes, as tracklift's companion
// and a test's bounded run are: the browser is outside it.
TEST(open_address_win32, the_browser_outlives_the_job_the_run_was_in) {
  scratch_folder scratch;
  const std::string record = scratch.file("opened.txt");
  stand_in_browser browser(record);
  job_child__ run;
  ASSERT_TRUE(start_in_job({test_child(), "open", address}, "", {}, &run));
  ASSERT_EQ(WaitForSingleObject(run.child.process, 30000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(run.child.process, &status);
  EXPECT_EQ(status, 0u);
  ASSERT_TRUE(eventually([&] { return opened(record).pid > 0; }, 20000));
  opened__ o = opened(record);
  EXPECT_EQ(o.arguments, std::vector<std::string>{hex(address)});
  CloseHandle(run.child.process);
  CloseHandle(run.output);
  CloseHandle(run.job);  // ends all that is still in the job
  Sleep(500);
  EXPECT_TRUE(platform_process_alive(o.pid));
  end_process(o.pid);
}

TEST(open_address_win32, nothing_is_opened_for_an_address_that_is_not_plain) {
  scratch_folder scratch;
  const std::string record = scratch.file("opened.txt");
  stand_in_browser browser(record);
  for (const char* refused : {"file:///C:/Windows/win.ini", "C:\\Windows\\notepad.exe", "javascript:alert(1)",
                              "https://x/\" --incognito \"", "https://x/a b", "https://x/^&calc",
                              "https://x/caf\xC3\xA9", "ms-settings:privacy"})
    EXPECT_FALSE(platform_open_address(refused)) << refused;
  Sleep(500);
  EXPECT_EQ(read_whole_file(record), "");
}
