// A converter that could not write a file a song needs (a cover to compare, on a full disk or
// in a folder that cannot take it) throws this: nothing can be concluded about the song. The
// run frame counts the song as not checked and names the folder, so the user learns the
// true cause, not that a service did not answer.
#pragma once
#include <string>

struct not_written__ {
  std::string folder;  // absolute, with a trailing separator
};
