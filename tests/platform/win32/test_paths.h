// Where the Windows tests find their helper program, and a fresh folder per test.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The folder of the test program, with a trailing separator.
std::string test_folder();
// platform_test_child.exe beside the tests.
std::string test_child();

// A new folder, removed with all it holds when the object goes.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// UTF-8 as UTF-16.
std::wstring wide_of(const std::string& text);

// The whole file read with the wide functions; empty when it cannot be read.
std::string read_whole_file(const std::string& path);
// Names in the folder as the system holds them (UTF-16, given as UTF-8), "." and ".." left out.
std::vector<std::string> names_in(const std::string& folder);

// Whether check comes true within timeout_ms, asked every 50 ms.
bool eventually(const std::function<bool()>& check, int timeout_ms);
