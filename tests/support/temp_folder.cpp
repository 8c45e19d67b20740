/*
 * Creates a uniquely named folder and deletes it on destruction; path_ stays empty when creation
 * fails, and nothing is deleted then.
 */
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

temp_folder::temp_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tunebridge-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) path_ = name.data();
}

temp_folder::~temp_folder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

current_temp_folder::current_temp_folder() {
  std::error_code ignored;
  previous_ = std::filesystem::current_path(ignored).string();
  if (!path().empty()) std::filesystem::current_path(path(), ignored);
}

// Runs before the base destructor, so the process has left the folder by the time it is removed.
current_temp_folder::~current_temp_folder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}
