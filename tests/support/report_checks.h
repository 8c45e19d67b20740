// Reading what a run leaves a person: the rows of its sheet as a spreadsheet reads them, and
// its report page as Debian's Chromium lays it out.
#pragma once
#include <string>
#include <vector>

// The rows of an RFC 4180 text: cells in double quotes may hold commas, line breaks and
// doubled quotes; rows end in CR LF. Empty when the text breaks the rules (a lone quote, a
// bare line feed, text after a closing quote).
std::vector<std::vector<std::string>> sheet_rows(const std::string& text);

// How the page at path fits a window of each width: the width its content takes, and the
// window's (equal when nothing sticks out sideways). Empty when the browser could not run.
struct page_fit {
  int content_width = -1;
  int window_width = -1;
};
std::vector<page_fit> page_fits(const std::string& path, const std::vector<int>& widths);
// A picture of the page's top in a window of the size, as a PNG at png_path; false when
// none was made.
bool page_screenshot(const std::string& path, int width, int height, const std::string& png_path);
