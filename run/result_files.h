// The two files a run leaves in the folder it was started from: the converted tracks
// ("spotify link|target link") and the failed ones (the Spotify link alone).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "files.h"

struct result_files__ {
  std::string converted;                // path written; empty when no track was converted
  std::string failed;                   // path written; empty when every track was converted
  std::vector<std::string> unwritten;   // paths that had lines but could not be written
  std::size_t converted_count = 0;      // lines of the converted file
  std::vector<bool> converted_entries;  // per entry: its line is in the converted file
};

// out_file and failed_file are the names the user gave (--out-file, --failed-file), made
// safe and absolute; when empty the names come from the playlist name, shortened when
// needed so that even a numbered name fits the file name limit. An existing file, or a
// symbolic link, is never written through or over (a free name _2, _3, ... is chosen
// instead). links[i] is the Spotify link of entry i, targets[i] its target link or empty.
// Each entry gives one line: a target whose line would not be one "link|target" line (a
// "|", CR or LF in either) is no match, and the entry goes to the failed file, where such
// characters of its link are percent-encoded.
result_files__ write_results(const std::vector<std::string>& links, const std::vector<std::string>& targets,
                             const std::string& playlist_name, const std::string& out_file,
                             const std::string& failed_file);

// The name of a file of the run: the given name made safe and absolute, else the playlist
// name (shortened as above) followed by the suffix.
std::string result_name(const std::string& given, const std::string& playlist_name, const std::string& suffix);
// A new file at the path, or at the first free name _2, _3, ... as the result files are made,
// written piece by piece, so that a long text need not be held whole.
class new_file__ {
 public:
  explicit new_file__(const std::string& path);
  ~new_file__();
  new_file__(const new_file__&) = delete;
  new_file__& operator=(const new_file__&) = delete;
  void write(const std::string& piece);
  // The path written; empty when the file could not be made or did not take every piece.
  std::string close();

 private:
  claimed_file__ file_;
  bool written_ = true;
};
