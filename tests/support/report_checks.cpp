/*
 * Parses CSV text into rows, and drives headless Chromium through platform_run to measure or
 * photograph a page. The two browser functions share browser_command for the common switches and
 * file_address for the page's address, and both use a throwaway profile folder. Results are read
 * from what the browser leaves behind: page_fits takes numbers from the dumped DOM,
 * page_screenshot looks for the picture file.
 */
#include "report_checks.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "encoders.h"
#include "headless_browser.h"
#include "os_process.h"
#include "temp_folder.h"

// Reads one character at a time. quoted means the reader is inside quotes, while was_quoted stays
// set until the cell ends, so text after the closing quote is refused. The input a,"b""c" gives
// one row with the cells a and b"c.
std::vector<std::vector<std::string>> sheet_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c != '"') {
        cell += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"' && cell.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
      was_quoted = false;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(cell);
      rows.push_back(row);
      row.clear();
      cell.clear();
      was_quoted = false;
      ++i;
    } else if (was_quoted || c == '"' || c == '\r' || c == '\n') {
      return {};
    } else {
      cell += c;
    }
  }
  if (quoted) return {};
  // A last row without CR LF still counts: "a," gives a and an empty cell. After a final CR LF all
  // three tests fail, so no empty row is added.
  if (!cell.empty() || was_quoted || !row.empty()) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

namespace {

// A file's address: each part of its path percent-encoded.
std::string file_address(const std::string& path) {
  std::string address = "file://";
  for (std::size_t at = 0; at < path.size();) {
    // Without another slash, find returns npos and min takes the end of the path. /a/b is read as
    // an empty part, a and b, so its slashes stay unencoded.
    std::size_t slash = std::min(path.find('/', at), path.size());
    address += url_encoder(path.substr(at, slash - at)) + (slash < path.size() ? "/" : "");
    at = slash + 1;
  }
  return address;
}

std::vector<std::string> browser_command(const temp_folder& profile, int width, int height) {
  return {"/usr/bin/timeout", "60", chromium_exe, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
          "--disable-background-networking", "--disable-component-update", "--disable-sync", "--hide-scrollbars",
          "--user-data-dir=" + profile.path(), "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
}

}  // namespace

std::vector<page_fit> page_fits(const std::string& path, const std::vector<int>& widths) {
  // The page in frames of each width, measured by a page of the test's own: the report runs
  // no script. The frames are files of one folder, which the browser lets the outer page read.
  temp_folder folder;
  std::string frames, measure;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    std::string id = "f" + std::to_string(i);
    frames += "<iframe id=\"" + id + "\" src=\"" + file_address(path) + "\" style=\"border:0;height:400px;width:" +
              std::to_string(widths[i]) + "px\"></iframe>\n";
    measure += "fit('" + id + "');";
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // browser starts. The script waits for load, when the frames have their documents, and stores
  // results as attributes such as data-f0="800/785".
  std::ofstream(folder.file("measure.html"))
      << "<!DOCTYPE html><html><body style=\"margin:0\">\n" << frames
      << "<script>window.addEventListener('load', function () {"
         "function fit(id) { var d = document.getElementById(id).contentDocument.documentElement;"
         "document.body.setAttribute('data-' + id, d.scrollWidth + '/' + d.clientWidth); }"
      << measure << "});</script></body></html>\n";
  temp_folder profile;
  std::vector<std::string> argv = browser_command(profile, 1800, 900);
  argv.insert(argv.end(), {"--allow-file-access-from-files", "--disable-web-security", "--virtual-time-budget=5000",
                           "--dump-dom", file_address(folder.file("measure.html"))});
  std::string dom = platform_run(argv, stderr_mode::discard, std::string(), std::string(), true).output;
  std::vector<page_fit> fits;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // The =" at the end of the mark keeps data-f1 from matching data-f10.
    std::string mark = "data-f" + std::to_string(i) + "=\"";
    std::size_t at = dom.find(mark);
    if (at == std::string::npos) return {};
    page_fit fit;
    if (std::sscanf(dom.c_str() + at + mark.size(), "%d/%d", &fit.content_width, &fit.window_width) != 2) return {};
    fits.push_back(fit);
  }
  return fits;
}

bool page_screenshot(const std::string& path, int width, int height, const std::string& png_path) {
  temp_folder profile;
  std::vector<std::string> argv = browser_command(profile, width, height);
  argv.insert(argv.end(), {"--virtual-time-budget=5000", "--screenshot=" + png_path, file_address(path)});
  // An old picture would make the check below succeed even when the browser made none.
  std::remove(png_path.c_str());
  platform_run(argv, stderr_mode::discard, std::string(), std::string(), true);
  return std::ifstream(png_path).good();
}
