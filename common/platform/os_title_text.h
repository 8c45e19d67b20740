// A window title from any text, for every system's console code: control characters would
// end or break the title, so each run of them becomes one blank (none at the ends).
#pragma once
#include <string>

std::string title_text(const std::string& title);
