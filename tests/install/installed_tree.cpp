/*
 * Installs the build into a temporary prefix, lists what landed there and runs the installed
 * programs against a fake web server. The constructor does the install and keeps its outcome in
 * installing, which callers check before relying on the prefix. run() changes this process's
 * environment and current folder for the child to inherit, so two runs must not overlap in one
 * process. Apart from TMPDIR, the variables it sets stay set afterwards.
 */
#include "installed_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "companion_process.h"
#include "file_checks.h"

installed_tree::installed_tree() {
  installing = run_program({CMAKE_EXE, "--install", BUILD_FOLDER, "--prefix", prefix.path()});
}

std::vector<std::string> installed_tree::entries() const {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix.path(), ignored)) {
    // is_directory() follows links, so a link to a folder also answers yes; the second condition
    // keeps such links in the list.
    if (entry.is_directory() && !entry.is_symlink()) continue;
    std::string name = entry.path().lexically_relative(prefix.path()).string();
    if (entry.is_symlink()) name += " -> " + std::filesystem::read_symlink(entry.path()).string();
    found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string installed_tree::state(const std::string& program) const {
  return home_folder.file(".local/state/tunebridge/" + program + "/");
}

std::string installed_tree::cached(const std::string& program) const {
  return home_folder.file(".cache/tunebridge/" + program + "/");
}

program_result installed_tree::run(const std::string& program, const fakeweb_server& server,
                                   const std::vector<std::string>& args, const environment_list& overrides) const {
  // The child takes this process's environment and current folder; the folder is given back.
  environment_list settings = server.settings();
  // Empty XDG values count as unset under the XDG convention, which leads the programs to the
  // folders below HOME that state() and cached() name.
  settings.insert(settings.end(), {{"HOME", home_folder.path()},
                                   {"XDG_STATE_HOME", ""},
                                   {"XDG_CACHE_HOME", ""},
                                   {"XDG_CONFIG_HOME", ""},
                                   {"TMPDIR", tmp_folder.path()},
                                   {"COMPANION_PORT", std::to_string(free_loopback_port())}});
  // Added last because setenv overwrites in list order: a caller's value wins over the server's
  // and the defaults above.
  settings.insert(settings.end(), overrides.begin(), overrides.end());
  for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(start_folder.path());
  std::vector<std::string> argv = {path("bin/" + program)};
  argv.insert(argv.end(), args.begin(), args.end());
  program_result result = run_program(argv);
  std::filesystem::current_path(here);
  // Left set, it would point later temporary files in this process at a removed folder.
  unsetenv("TMPDIR");  // the folder goes with this object
  return result;
}

std::vector<std::string> installed_tree::leftovers() const {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::string command = file_text(entry.path().string() + "/cmdline");
    // The system separates the arguments with null bytes; blanks make the command readable in a
    // failure message.
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.find(prefix.path()) != std::string::npos || command.find(tmp_folder.path()) != std::string::npos)
      found.push_back(entry.path().filename().string() + ": " + command);
  }
  return found;
}
