// songhop in a real terminal (a private tmux server): the shell command that runs the copy,
// and reading back what the pane shows.
#pragma once
#include <string>
#include <vector>

#include "fakeweb_server.h"
#include "songhop_install.h"
#include "tmux_session.h"

// Runs the copy from its start folder with the settings pointing at the server, after the
// given number of lines of other output; arguments are shell words.
std::string songhop_command(const songhop_install& songhop, const fakeweb_server& server, int lines_before = 0,
                            const std::string& arguments = "");
// The same, then the exit status goes to status_file once the program ended.
std::string pane_command(const songhop_install& songhop, const fakeweb_server& server, int lines_before,
                         const std::string& status_file, const std::string& arguments = "");
// The exit status the pane's shell wrote once the program ended; empty before. (tmux's own
// record of it is not relied on: it sometimes leaves a program that ended unreaped.)
std::string exit_status(const std::string& status_file);

// The pane's lines as they were written, wrapped rows joined, so a text is found whatever
// the window's width; scrolled-off lines first.
std::vector<std::string> written_lines(const tmux_session& pane);
bool shows(const tmux_session& pane, const std::string& text);
