/*
 * Puts setpriv in front of a command when the tests run as root and leaves the command alone
 * otherwise. The functions ask running_as_root() themselves, so callers need no branch of their
 * own.
 */
#include "other_user.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

bool running_as_root() { return ::geteuid() == 0; }

std::vector<std::string> as_other_user() {
  if (!running_as_root()) return {};
  return {"setpriv", "--reuid=" + std::to_string(other_user_id), "--regid=" + std::to_string(other_user_id),
          "--clear-groups", "--"};
}

bool other_user_available() {
  if (!running_as_root()) return true;
  // A trial run of "true" behind the same words shows whether the change of user works here.
  std::vector<std::string> probe = as_other_user();
  probe.push_back("true");
  return run_program(probe).status == 0;
}

bool hand_over(const std::string& folder) {
  // Changes the folder itself, not what already lies in it.
  return !running_as_root() || ::chown(folder.c_str(), other_user_id, other_user_id) == 0;
}

program_result run_unprivileged(const program_install& install, const fakeweb_server& server,
                                const std::vector<std::string>& args, const environment_list& overrides) {
  for (const auto& [name, value] : install.environment(server, overrides)) setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> argv = as_other_user();
  argv.push_back(install.exe());
  argv.insert(argv.end(), args.begin(), args.end());
  // The current folder belongs to the whole process, so it is put back after the run.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(install.start_folder.path());
  program_result r = run_program(argv);
  std::filesystem::current_path(here);
  return r;
}
