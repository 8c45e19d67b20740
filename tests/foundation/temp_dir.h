// A temporary folder, made current for the test and removed afterwards.
#pragma once
#include <filesystem>
#include <string>

#include <unistd.h>

struct temp_dir {
  std::filesystem::path path;
  // Read before the constructor's body changes folder, so it holds the one to return to.
  std::filesystem::path previous = std::filesystem::current_path();
  temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tunebridge-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable string.
    path = ::mkdtemp(&pattern[0]);
    std::filesystem::current_path(path);
  }
  ~temp_dir() {
    std::filesystem::current_path(previous);
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};
