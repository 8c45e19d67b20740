#include "program_folders.h"

#include "files.h"
#include "os_files.h"

// The install's folder for the programs that come with these ones, as a path from the
// folder of the executables (set by the build from its install folders).
#ifndef HELPERS_FROM_BIN
#error "the build gives HELPERS_FROM_BIN"
#endif

const char* const portable_marker = "portable";

namespace {

const std::string separator(1, path_separator);

bool runs_portable() { return exists(ext_dn(exe_path()) + portable_marker); }

// base + "/tunebridge/" + name + "/" ("/x/" and "/x" alike), or empty when the base is unknown.
std::string ours(std::string base, const std::string& name = "") {
  if (base.empty()) return base;
  while (base.size() > 1 && base.back() == path_separator) base.pop_back();
  if (base.back() != path_separator) base += separator;
  return base + "tunebridge" + separator + (name.empty() ? name : name + separator);
}

}  // namespace

std::string program_folders__::cache() const { return work_parent + work_folder + separator; }

program_folders__ program_folders(const std::string& program, const std::string& portable_work_folder) {
  program_folders__ folders;
  folders.portable = runs_portable();
  if (folders.portable) {
    folders.credentials = ext_dn(exe_path());
    folders.work_parent = folders.credentials;
    folders.work_folder = portable_work_folder;
    return folders;
  }
  folders.credentials = ours(platform_state_directory(), program);
  folders.work_parent = ours(platform_cache_directory());
  folders.work_folder = program;
  return folders;
}

std::string helper_folder(const std::string& name) {
  std::string bin = ext_dn(exe_path());
  if (runs_portable()) return bin + name + separator;
  return abs_path(bin + HELPERS_FROM_BIN + separator + name) + separator;
}
