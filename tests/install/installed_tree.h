// The project installed with `cmake --install` into a fresh prefix for one test, and the
// installed programs run from there as a user runs them: from a folder of their own, with a
// home folder of their own (HOME; the XDG folders unset), a free companion port and TMPDIR.
#pragma once
#include <string>
#include <vector>

#include "fakeweb_server.h"
#include "program_install.h"
#include "run_program.h"
#include "temp_folder.h"

class installed_tree {
 public:
  installed_tree();  // installs; installing tells how that went
  installed_tree(const installed_tree&) = delete;
  installed_tree& operator=(const installed_tree&) = delete;

  // PREFIX/below
  std::string path(const std::string& below) const { return prefix.file(below); }
  // Every entry below the prefix but folders, as "PATH" or "PATH -> TARGET" for a link,
  // sorted, relative to the prefix.
  std::vector<std::string> entries() const;
  // Where an installed program keeps its saved values and its caches in the home folder.
  std::string state(const std::string& program) const;
  std::string cached(const std::string& program) const;

  // Runs PREFIX/bin/PROGRAM from start_folder to its end, standard input closed.
  program_result run(const std::string& program, const fakeweb_server& server, const std::vector<std::string>& args,
                     const environment_list& overrides = {}) const;
  // Live processes that run something below the prefix.
  std::vector<std::string> leftovers() const;

  temp_folder prefix;
  temp_folder home_folder;
  temp_folder start_folder;
  temp_folder tmp_folder;
  program_result installing;  // what `cmake --install` printed, and its status
};
