// Running a program as another, unprivileged user: root writes to any folder whatever its
// mode, so when the tests run as root (as in CI) a program that must meet a folder it may not
// write runs as the user 65534 through setpriv, and is given the folders it is to write to.
#pragma once
#include <string>
#include <vector>

#include "program_install.h"

constexpr unsigned other_user_id = 65534;

bool running_as_root();
// The words that run a program as the other user when this is root; none otherwise.
std::vector<std::string> as_other_user();
// False when this is root and setpriv cannot change to the other user here.
bool other_user_available();
// Gives the folder to the other user when this is root.
bool hand_over(const std::string& folder);
// Runs the copy as program_install::run does (its environment and the overrides, from the
// start folder), as the other user when this is root.
program_result run_unprivileged(const program_install& install, const fakeweb_server& server,
                                const std::vector<std::string>& args, const environment_list& overrides = {});
